# A store made by the BSB importer's tool from a sample chart, drawn by the
# draw client RUNS times: every run draws the chart and ends as it should
# (in the sanitizer build, with the leak checker's look at the process at
# its end, which a library unloaded under the threads that used it made fail):
#   cmake -DREGISTER=... -DDRAWCLIENT=... -DBSBTOOL=... -DDATA=... -DDIR=... -DRUNS=... -P
include("${CMAKE_CURRENT_LIST_DIR}/ClientTestSteps.cmake")
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
set(ENV{QV_REGISTRY_USER_DIR} "${DIR}/registry")
set(ENV{QV_REGISTRY_MACHINE_DIR} "${DIR}/registry")
execute_process(COMMAND "${BSBTOOL}" create "${DIR}/store" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "bsbtool create: rc ${rc}, output:\n${out}${err}")
endif()
# The sample's BSB file lists a first panel whose KAP file the sample lacks:
# that chart fails, B19347_B installs.
execute_process(COMMAND "${BSBTOOL}" run "${DIR}/store" "${DATA}/bsb/noaa_19347_Auau-Channel"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT "${out}${err}" MATCHES "BSB chart installed: B19347_B")
  message(FATAL_ERROR "bsbtool run: rc ${rc}, output:\n${out}${err}")
endif()
client_test_register()
foreach(run RANGE 1 ${RUNS})
  file(REMOVE "${DIR}/b.png")
  execute_process(COMMAND "${DRAWCLIENT}" rasdraw "${DIR}/store" B19347_B 0 0 1200 900 "${DIR}/b.png"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "OpenChart b19347_b: S_OK, chart B19347_B, 2248 x 1536 pixels"
     OR NOT out MATCHES "\nDraw: S_OK\n" OR NOT out MATCHES "Pixel 1190,890: a panel" OR NOT EXISTS "${DIR}/b.png")
    message(FATAL_ERROR "rasdraw run ${run} of ${RUNS}: rc ${rc}, output:\n${out}${err}")
  endif()
endforeach()
client_test_register(/u)
file(REMOVE_RECURSE "${DIR}")
