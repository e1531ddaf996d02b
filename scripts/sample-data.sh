# Sourced by scripts/test and scripts/demo: where the public sample charts
# lie that the tests and the demo read in place, and the check, made before
# anything is installed or built, that they are there.

# The sample sets the tests read, each a folder of the sample data.
QV_SAMPLE_SETS=(bsb cgm geotiff s52 s57 s63 vpf wmm wvs)

# Prints the sample data folder of the project in ROOT: QV_SHARED_DATA when
# set, else shared/data beside the project's folder.
qv_sample_data_folder() {
  local root="$1"
  if [[ -n "${QV_SHARED_DATA:-}" ]]; then
    echo "$QV_SHARED_DATA"
  else
    echo "$(dirname "$root")/shared/data"
  fi
}

# qv_require_sample_data SCRIPT FOLDER [HINT]: returns 0 when FOLDER holds
# every sample set, else prints one message (with HINT, when given, as its
# last sentence) and returns 1.
qv_require_sample_data() {
  local script="$1" folder="$2" hint="${3:-}" set
  local -a missing=()
  for set in "${QV_SAMPLE_SETS[@]}"; do
    [[ -d "$folder/$set" ]] || missing+=("$set")
  done
  ((${#missing[@]} == 0)) && return 0
  local what="is not at $folder"
  [[ -d "$folder" ]] && what="at $folder lacks ${missing[*]}"
  echo "$script: the sample data $what. The tests and the demo read the public sample charts there in place;" \
       "the README's commands expect the project's folder beside the folder shared/ that holds them" \
       "(shared/data).${hint:+ $hint}" >&2
  return 1
}
