# Installs the SDK's component into a fresh prefix, builds the installed
# client from that prefix's headers and libplatcom.so alone (no include path
# or library of the build), fills a SENC with the harbour cell, registers the
# installed library with the installed chartcom_register and runs the client
# in a temporary registry:
#   cmake -DBUILD=... -DCXX=... -DSOURCE=... -DSENCTOOL=... -DDATA=<shared s57> -DDIR=...
#         [-DSANITIZE_FLAGS="<flags>" -DSANITIZE_SOURCES=<sources>] -P
# The sanitizer build gives the flags its own programs are built with, and the
# sources each of them links: the installed libraries need the sanitizers'
# runtime in the program that loads them.
# The client draws US5HA24M into its own buffer (every pixel drawn, in many
# colours) and into a DIB section (the same pixels), counts what Invoke added
# and reads a bad call's error information.
include("${CMAKE_CURRENT_LIST_DIR}/ClientTestSteps.cmake")
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
set(prefix "${DIR}/sdk")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}" --component chartcom_sdk
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing the SDK failed: ${out}${err}")
endif()
foreach(file include/ChartCom64.h include/plat/com/MemoryDC.h lib/libplatcom.so lib/libChartCom64.so
             bin/chartcom_register)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "the installed SDK lacks ${file}")
  endif()
endforeach()

separate_arguments(sanitize_flags UNIX_COMMAND "${SANITIZE_FLAGS}")
execute_process(COMMAND "${CXX}" -std=c++20 -Wall -Wextra -Werror ${sanitize_flags} -I "${prefix}/include"
                        "${SOURCE}" ${SANITIZE_SOURCES}
                        -o "${DIR}/chartcom_installedclient" -L "${prefix}/lib" -lplatcom -ldl
                        "-Wl,-rpath,${prefix}/lib"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the client does not build from the installed SDK alone:\n${out}${err}")
endif()

set(senc "${DIR}/senc/")
client_test_senc("${senc}" "${DATA}/noaa_US5HA24M/US5HA24M/US5HA24M.000")

set(ENV{QV_REGISTRY_USER_DIR} "${DIR}/registry")
set(ENV{QV_REGISTRY_MACHINE_DIR} "${DIR}/registry")
# The installed tool registers the library installed beside it by itself.
execute_process(COMMAND "${prefix}/bin/chartcom_register"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "DllRegisterServer in ${prefix}/lib/libChartCom64.so succeeded.\n")
  message(FATAL_ERROR "the installed chartcom_register did not register the installed SDK: rc ${rc}\n${out}${err}")
endif()
execute_process(COMMAND "${DIR}/chartcom_installedclient" "${senc}" "${DIR}/US5HA24M.ppm"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "chartcom_installedclient: rc ${rc}, output:\n${out}${err}")
endif()
if(NOT out MATCHES "Draw into the client's buffer: 0 of 240000 pixels left as they were, ([0-9]+) colours\n")
  message(FATAL_ERROR "the harbour cell did not cover the client's buffer:\n${out}")
endif()
if(CMAKE_MATCH_1 LESS 5)
  message(FATAL_ERROR "the harbour cell drew in ${CMAKE_MATCH_1} colours only:\n${out}")
endif()
if(NOT out MATCHES "Draw into a DIB section: 0 pixels differ from the buffer's; deleting it while selected: 0x800700AA\n")
  message(FATAL_ERROR "the DIB section did not take the same drawing, or was freed under its context:\n${out}")
endif()
string(CONCAT expected
  "Invoke AddLatLon(20.88, -156.68), then Count: 1\n"
  "Invoke AddLatLon with one argument: 0x8002000E\n"
  "S57Manager.CellInfo(null): 0x80070057 from \"ChartCom.S57Manager.3\": ")
string(FIND "${out}" "${expected}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "chartcom_installedclient answered:\n${out}\nexpected to hold:\n${expected}")
endif()
