# Writes the raster test stores with the fixture tool, registers the SDK in
# a temporary registry, runs the small client's raster command and
# unregisters:
#   cmake -DREGISTER=... -DCLIENT=... -DFIXTURE=... -DSTUB=... -DDIR=... -P
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/plain" "${DIR}/bin")
set(ENV{QV_REGISTRY_USER_DIR} "${DIR}/registry")
set(ENV{QV_REGISTRY_MACHINE_DIR} "${DIR}/registry")
foreach(step "store;${DIR}/store" "store;${DIR}/noticed" "notices;${DIR}/noticed")
  execute_process(COMMAND "${FIXTURE}" ${step} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fixture ${step}: rc ${rc} ${out}${err}")
  endif()
endforeach()
# The stand-in importer under the BSB importer's name.
file(COPY_FILE "${STUB}" "${DIR}/bin/ImportBsb")
execute_process(COMMAND "${REGISTER}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "registering failed: ${out}${err}")
endif()
execute_process(COMMAND "${CLIENT}" raster "${DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(not_open "0x80020009 \"RasManager not open\" from \"ChartCom.RasManager.3\", no interface")
set(not_valid "0x80004005 \"Not a valid Raster chart folder\" from \"ChartCom.RasManager.3\"")
string(CONCAT expected
  "Charts before any open: ${not_open}\n"
  "PanelsInGeoRect(null) before any open: 0x80070057\n"
  "OpenRasFolder plain: ${not_valid}, an interface\n"
  "Charts: ${not_open}\n"
  "OpenRasFolder store: S_OK\n"
  "Charts: A1 B2 D1 H1 S1; Item(0) 0x80070057, Item(Count + 1) 0x80070057\n"
  "ChartInfo b2: B2; InstallationCD read twice: two objects\n"
  "ChartInfo h1: EditionDate -657434.0\n"
  "ChartInfo none: 0x80070057\n"
  "PanelInfo of Construct(\"d1\", its second panel): S_OK, chart D1\n"
  "A1 panel 1: scale 10037, GeoArea GL_Rhumb with 4 points, PixelPoints 4 (Item past the end 0x80004005), "
  "PointInPanel middle yes, 0,0 no, datum \"UND\", \"Undetermined\", \"Undetermined Horizontal Datum\"\n"
  "D1 panel 2: scale 10031, GeoArea GL_Rhumb with 4 points, PixelPoints 4 (Item past the end 0x80004005), "
  "PointInPanel middle yes, 0,0 no, datum \"WGE\", \"WGS84\", \"World Geodetic System 1984\"\n"
  "PanelsInGeoRect 0..60N 10W..120E, scales 0 to -1: A1 B2 D1 D1\n"
  "PanelsInGeoRect 0..60N 10W..120E, scales -1 to -1: none\n"
  "PanelsAtPoint -30,20: S1\n"
  "SetManualWGS84Shift S1 +0.001: S_OK, may be modified yes, set yes, shift 0.0010,0.0000\n"
  "SetManualWGS84Shift A1 +0.001: S_OK, may be modified no, set no, shift 0.0000,0.0000\n"
  "General notices: none, latest update 0.0\n"
  "General notices of the noticed store: \"00007 of 2003\" old, \"00009 of 2011\" ninth, \"00001 of 2012\" first, "
  "\"00005 of 2012\" fifth, latest update 41061.0\n"
  "RunInstallApplicationBSB: S_OK\n"
  "Arguments: \"-r\" \"${DIR}/store\"\n"
  "RunInstallApplicationBSB while it runs: 0x80004005\n"
  "Started again: no\n"
  "OpenRasFolder plain again: ${not_valid}\n"
  "Charts: S_OK\n"
  "RunInstallApplicationBSB: 0x80020009 \"Manager not created correctly\" from \"ChartCom.RasManager.3\", no interface\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client raster: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
execute_process(COMMAND "${REGISTER}" /u RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "unregistering failed: ${out}${err}")
endif()
file(REMOVE_RECURSE "${DIR}")
