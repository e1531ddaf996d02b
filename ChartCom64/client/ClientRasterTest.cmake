# Writes the raster test stores with the fixture tool, registers the SDK in
# a temporary registry, runs the small client's raster command and
# unregisters:
#   cmake -DREGISTER=... -DCLIENT=... -DDRAWCLIENT=... -DFIXTURE=... -DSTUB=... -DDIR=... -P
include("${CMAKE_CURRENT_LIST_DIR}/ClientTestSteps.cmake")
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
client_test_register()
execute_process(COMMAND "${CLIENT}" raster "${DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(not_open "0x80020009 \"RasManager not open\" from \"ChartCom.RasManager.3\", no interface")
set(not_valid "0x80004005 \"Not a valid Raster chart folder\" from \"ChartCom.RasManager.3\"")
string(CONCAT expected
  "Charts before any open: ${not_open}\n"
  "PanelsInGeoRect(null) before any open: 0x80070057 \"PanelsInGeoRect: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.RasManager.3\"\n"
  "OpenRasFolder plain: ${not_valid}, an interface\n"
  "Charts: ${not_open}\n"
  "OpenRasFolder store: S_OK\n"
  "Charts: A1 B2 D1 H1 S1; Item(0) 0x80070057 \"Item: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.RasCharts.3\", Item(Count + 1) 0x80070057 \"Item: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.RasCharts.3\"\n"
  "ChartInfo b2: B2; InstallationCD read twice: two objects\n"
  "ChartInfo h1: EditionDate -657434.0\n"
  "ChartInfo none: 0x80070057 \"The store holds no chart NONE.\" from \"ChartCom.RasManager.3\"\n"
  "PanelInfo of Construct(\"d1\", its second panel): S_OK, chart D1\n"
  "A1 panel 1: scale 10037, GeoArea GL_Rhumb with 4 points, PixelPoints 4 (Item past the end 0x80004005 \"The index is beyond the last item.\" from \"ChartCom.PixelPoints.3\"), "
  "PointInPanel middle yes, 0,0 no, datum \"UND\", \"Undetermined\", \"Undetermined Horizontal Datum\"\n"
  "D1 panel 2: scale 10031, GeoArea GL_Rhumb with 4 points, PixelPoints 4 (Item past the end 0x80004005 \"The index is beyond the last item.\" from \"ChartCom.PixelPoints.3\"), "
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
  "RunInstallApplicationBSB while it runs: 0x80004005 \"RunInstallApplicationBSB: The call failed.\" from \"ChartCom.RasManager.3\"\n"
  "Started again: no\n"
  "OpenRasFolder plain again: ${not_valid}\n"
  "Charts: S_OK\n"
  "RunInstallApplicationBSB: 0x80020009 \"Manager not created correctly\" from \"ChartCom.RasManager.3\", no interface\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client raster: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
# The draw object: chart D1 drawn through RasDraw onto a PNG surface.
execute_process(COMMAND "${DRAWCLIENT}" rasdraw "${DIR}/store" D1 500 300 600 460 "${DIR}/d1.png"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(CONCAT expected
  "New RasDraw: rectangle 0,0 1000x1000, pixel size 0.0002 m\n"
  "Magnify: 100 reads 100, 110 reads 125, 0 reads 25, -5 reads 25, 100000 reads 4000\n"
  "OpenChart before the store is open: 0x80004005 \"RasManager not properly initialized\" from \"ChartCom.RasDraw.3\"\n"
  "OpenChart NONE: 0x80004005 \"This chart is not in the Raster chart folder\" from \"ChartCom.RasDraw.3\"\n"
  "OpenChart d1: S_OK, chart D1, 1100 x 760 pixels, pixel size 0.0002 m\n"
  "Rectangle 500,300 600x460: DoIdle answered true 132 times, then false\n"
  "Draw: S_OK\n"
  "PalType 0, Saturation 1, Luminance 1\n"
  "Pixel 510,310: a panel, 40.00810,5.01198, datum \"Undetermined\"\n"
  "Pixel 1090,750: a panel, 40.00018,5.02561, datum \"Undetermined\"\n"
  "Pixel -50,-50: no panel\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected OR NOT EXISTS "${DIR}/d1.png")
  message(FATAL_ERROR "draw client rasdraw: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
client_test_register(/u)
file(REMOVE_RECURSE "${DIR}")
