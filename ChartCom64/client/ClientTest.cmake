# Registers the SDK in a temporary registry, runs the small client's palette
# and library commands and unregisters:
#   cmake -DREGISTER=... -DCLIENT=... -DDIR=... -DVERSION=a,b,c,d -P
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
set(ENV{QV_REGISTRY_USER_DIR} "${DIR}")
set(ENV{QV_REGISTRY_MACHINE_DIR} "${DIR}")
execute_process(COMMAND "${REGISTER}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "registering failed: ${out}${err}")
endif()
execute_process(COMMAND "${CLIENT}" palette RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "PalType 0, Saturation 1, Luminance 1\nPalType 42, Saturation -1, Luminance 1000\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
# Unloading the SDK keeps the drawing libraries it brought in.
execute_process(COMMAND "${CLIENT}" unload RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "SDK loaded after unloading: no\nDrawing libraries loaded after unloading: yes\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client unload: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
execute_process(COMMAND "${CLIENT}" library RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(not_initialized "\"YARV Library not initialized (have you called Construct?)\"")
string(CONCAT expected
  "DoIdle before Construct: 0x80004005 ${not_initialized} from \"ChartCom.Library.3\"\n"
  "Version before Construct: 0x80004005 ${not_initialized} from \"ChartCom.Library.3\"\n"
  "Construct: S_OK\n"
  "Construct again: 0x80070005 \"Library has already been initialized\" from \"ChartCom.Library.3\"\n"
  "Second Library: 0x80070057 \"There was a problem...|Only allowed a single instance of the YARV Library class||"
  "Context: |Initializing the Yarv library \" from \"ChartCom.Library.3\"\n"
  "DoIdle: false\n"
  "Version: ${VERSION}\n"
  "Format 5, UniversalGrid 0, UseUniversalGrid 0, UseNationalGrid 0\n"
  "50.5,-1.25: 50.500000°N 1.250000°W\n"
  "50.5,-1.25 in D_MM_SS_SS: 50°30'00.00\"N 1°15'00.00\"W\n"
  "50,3 in MGRS: 31 U ER 00000 38630\n"
  "85,3 in MGRS: 85°00'00.00\"N 3°00'00.00\"E\n"
  "ParseMGRS 31 U DQ 00000 00000: S_OK\n"
  "LatLonString: 48.7449887,1.6397274\n"
  "ParseMGRS 31U DQ 00000 00000: 0x80070057\n"
  "ParseUTM E003 N 500000 0: S_OK\n"
  "LatLonString: 0.0000045,3.0000045\n"
  "LatLonString 0,1000: 0x80070057 \"Invalid position 0,1000\" from \"ChartCom.GeoPoint.3\"\n"
  "ParseLatLon 50°30'N 1°15'W: S_OK\n"
  "LatLonString: 50.5000000,-1.2500000\n"
  "GeoPoints: 2, Item(\"1\") is the point added: yes, Remove(2): 0x80070057\n"
  "After the Library's release: 0x80004005 ${not_initialized} from \"ChartCom.GeoPoint.3\"\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client library: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
execute_process(COMMAND "${REGISTER}" /u RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "unregistering failed: ${out}${err}")
endif()
# Without the registration the client reports the unknown class.
execute_process(COMMAND "${CLIENT}" palette RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the client found an unregistered class: ${out}")
endif()
file(REMOVE_RECURSE "${DIR}")
