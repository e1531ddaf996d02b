# Registers the SDK in a temporary registry, runs the small client's palette,
# unload, library, shapes, s57values, vpffeatureset and classes commands and
# unregisters:
#   cmake -DREGISTER=... -DCLIENT=... -DDIR=... -DVERSION=a,b,c,d -P
include("${CMAKE_CURRENT_LIST_DIR}/ClientTestSteps.cmake")
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
set(ENV{QV_REGISTRY_USER_DIR} "${DIR}")
set(ENV{QV_REGISTRY_MACHINE_DIR} "${DIR}")
client_test_register()
execute_process(COMMAND "${CLIENT}" palette RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "PalType 0, Saturation 1, Luminance 1\nPalType 42, Saturation -1, Luminance 1000\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
# The SDK goes from the process once its last object is released. (The
# drawing libraries stay: the component layer, which the client itself
# links, holds them since it makes the clients' drawing surfaces.)
execute_process(COMMAND "${CLIENT}" unload RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "SDK loaded after unloading: no\n")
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
  "ParseMGRS 31U DQ 00000 00000: 0x80070057 \"ParseMGRS: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.GeoPoint.3\"\n"
  "ParseUTM E003 N 500000 0: S_OK\n"
  "LatLonString: 0.0000045,3.0000045\n"
  "LatLonString 0,1000: 0x80070057 \"Invalid position 0,1000\" from \"ChartCom.GeoPoint.3\"\n"
  "ParseLatLon 50°30'N 1°15'W: S_OK\n"
  "LatLonString: 50.5000000,-1.2500000\n"
  "GeoPoints: 2, Item(\"1\") is the point added: yes, Remove(2): 0x80070057 \"There is no item at that position (counted from 0).\" from \"ChartCom.GeoPoints.3\"\n"
  "After the Library's release: 0x80004005 ${not_initialized} from \"ChartCom.GeoPoint.3\"\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client library: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
# The geographic shapes and pixel values. Lengths, bearings and end points
# are GeographicLib's, rounded as printed (Debian geographiclib-tools):
#   echo "lat1 lon1 lat2 lon2" | GeodSolve -i -p 9   and   | RhumbSolve -i -p 9
#   echo "50.5 -1.25 -30 1000000" | GeodSolve -p 9   and   | RhumbSolve -p 9
# with GeodSolve's azimuths taken into [0, 360).
execute_process(COMMAND "${CLIENT}" shapes RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(CONCAT expected
  "New line: 0.0,0.0 to 0.0,0.0\n"
  "New line: GL_Rhumb, 0.00000 and 0.00000, 0.000 m\n"
  "0,0 to 0,90: GL_GreatCircle, 90.00000 and 90.00000, 10018754.171 m\n"
  "0,0 to 0,90: GL_Rhumb, 90.00000 and 90.00000, 10018754.171 m\n"
  "50,-10 to 50,10: GL_GreatCircle, 82.30728 and 97.69272, 1429625.278 m\n"
  "50,-10 to 50,10: GL_Rhumb, 90.00000 and 90.00000, 1433915.072 m\n"
  "51.5,-0.1 to 40.7,-74: GL_GreatCircle, 288.37538 and 231.23648, 5587819.517 m\n"
  "51.5,-0.1 to 40.7,-74: GL_Rhumb, 258.08108 and 258.08108, 5812568.389 m\n"
  "0,0 to 0.5,179.5: GL_GreatCircle, 25.67187 and 154.32709, 19936288.579 m\n"
  "0,0 to 0.5,179.5: GL_Rhumb, 89.84147 and 89.84147, 19981673.163 m\n"
  "-33.9,151.2 to 21.3,-157.9: GL_GreatCircle, 49.14506 and 42.39420, 8148645.001 m\n"
  "-33.9,151.2 to 21.3,-157.9: GL_Rhumb, 41.50314 and 41.50314, 8156901.888 m\n"
  "60,10 to 90,10: GL_GreatCircle, 0.00000 and 0.00000, 3347892.910 m\n"
  "60,10 to 90,10: GL_Rhumb, 0.00000 and 0.00000, 3347892.910 m\n"
  "10,-30 to -20,-10: GL_GreatCircle, 146.57625 and 144.75286, 3976747.636 m\n"
  "10,-30 to -20,-10: GL_Rhumb, 146.54847 and 146.54847, 3977001.668 m\n"
  "End moved by 3 mm: length unchanged; by 1 m: +1.000 m\n"
  "SetPoint1 10,20: new object yes, old point 0.0,0.0, new point 10.0,20.0\n"
  "Point1 null: 0x80070057 \"Point1: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.GeoLine.3\"\n"
  "CreateFromBearingAndLength 0, 50.5,-1.25, -30, 1000000: S_OK\n"
  "Point1 is the start: yes, Point2 58.01488725,-9.70518457\n"
  "Recomputed: GL_GreatCircle, 330.00000 and 323.11831, 1000000.000 m\n"
  "CreateFromBearingAndLength 1, 50.5,-1.25, -30, 1000000: S_OK\n"
  "Point1 is the start: yes, Point2 58.28018208,-8.97620266\n"
  "Recomputed: GL_Rhumb, 330.00000 and 330.00000, 1000000.000 m\n"
  "CreateFromBearingAndLength 2: 0x80070057 \"CreateFromBearingAndLength: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.GeoLine.3\"\n"
  "Unchanged: GL_Rhumb, 330.00000 and 330.00000, 1000000.000 m\n"
  "New area: GL_Rhumb, 0 points \"\", corners \"\"\n"
  "PointsString \"50.5,-1.25 50.6,-1.3\": S_OK, 2 points \"50.5000000,-1.2500000 50.6000000,-1.3000000\", corners \"\"\n"
  "PointsString \"50.5,-1.25 50.5 50.6,-1.3\": S_OK, 2 points \"50.5000000,-1.2500000 50.6000000,-1.3000000\", corners \"\"\n"
  "PointsString \"50.5, -1.25 50.6,-1.3\": S_OK, 1 points \"50.6000000,-1.3000000\", corners \"\"\n"
  "PointsString \"1,2 0,1000 3,4\": 0x80070057 \"Invalid position 0,1000\" from \"ChartCom.GeoArea.3\", 1 points \"50.6000000,-1.3000000\", corners \"\"\n"
  "Points taken after the first text: 2 points\n"
  "RoundedCornersString \"0x10 010 abc\": 1 points \"50.6000000,-1.3000000\", corners \"16 10 0\"\n"
  "Points put: the client's collection yes, 1 points \"-10.0000000,170.0000000\", corners \"16 10 0\"\n"
  "New GeoRect: LatN 0, LatS 0, LonE 0, LonW 0\n"
  "LatN 100, LonW 200: LatN 100, LatS 0, LonE 0, LonW 200\n"
  "New pixels: PixelPoint 0,0; PixelRect 0,0 0x0; PixelSize 0x0\n"
  "Changed pixels: PixelPoint 12.375,-0.5; PixelRect -3,0 -5x0; PixelSize -5x600\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client shapes: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
# The S-57 value objects and the S-57 manager's initialisation data. The
# LIGHTS description is GDAL's s57objectclasses.csv (Debian gdal-data), row
# "75,Light,LIGHTS,...".
execute_process(COMMAND "${CLIENT}" s57values RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(CONCAT expected
  "S57CellIdentifier PD_ENC us5ha24m: CellName \"US5HA24M\", Product 1\n"
  "S57CellIdentifier PD_ENC null: CellName \"\", Product 1\n"
  "New S57ProductAndUsage: Product 0, IntendedUsage 0\n"
  "Product 20, IntendedUsage 3: Product 20, IntendedUsage 3\n"
  "Product 300: Product 44, IntendedUsage 3\n"
  "RestoreDefault on 2 members: 248 members from 0x3464 to 0x1901, PD_AIO 0, AML 212, "
  "ENC 0x0106 0x0105 0x0104 0x0103 0x0102 0x0101\n"
  "S57ObjectClass LIGHTS: Acronym \"LIGHTS\", Description \"Light\", Product 1, IsInProduct(PD_ENC) -1, "
  "IsInProduct(PD_IENC) -1\n"
  "S57ObjectClass wtwaxs: Acronym \"wtwaxs\", Description \"Waterway axis\", Product 10, IsInProduct(PD_ENC) 0, "
  "IsInProduct(PD_IENC) -1\n"
  "S57ObjectClass NOSUCH: Acronym \"\", Description \"\", Product 1, IsInProduct(PD_ENC) 0, IsInProduct(PD_IENC) 0\n"
  "S57Colour CHBLK: Name CHBLK\n"
  "S57Colour NOSUCH: Name Unknown\n"
  "New S57ColourValue: DayRGB 0x00000000, TwilightRGB 0x00000000, NightRGB 0x00000000\n"
  "S57ColourValue Construct null: 0x80070057 \"S57Colour and RGB value expcted\" from \"ChartCom.S57ColourValue.3\"\n"
  "S57ColourValue Construct DEPDW: Colour is the colour given: yes, DayRGB 0x000000FF, TwilightRGB 0x0000FF00, "
  "NightRGB 0x00FF0000\n"
  "S57ColourValues Add null: 0x80070057 \"Add: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.S57ColourValues.3\", Add the colour value: S_OK\n"
  "Colour renamed LANDA: the member's colour is named LANDA\n"
  "New S57ManagerInitialisationData: SencPath \"\", PresentationLibraryFileName \"\", WVSPath \"\", ReadOnly 0, "
  "ColourValues 0, the same object twice: yes\n"
  "ReadOnly put 1: -1; SencPath put null: \"\"; ColourValues put null: 0x80070057 \"ColourValues: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.S57ManagerInitialisationData.3\"\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client s57values: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
# The route check made by its ProgID with the GeoPoints and the S-57
# manager: its refusals (E_FAIL with the reason) and, without an open SENC,
# one stretch without data.
execute_process(COMMAND "${CLIENT}" routecheck RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(CONCAT expected
  "Null GeoPoints: 0x80004005 \"No route was given: the GeoPoints collection is null.\" from \"ChartCom.RouteCheck.3\"\n"
  "Null manager: 0x80004005 \"No S-57 manager was given.\" from \"ChartCom.RouteCheck.3\"\n"
  "No waypoints: 0x80004005 \"A route needs at least two waypoints.\" from \"ChartCom.RouteCheck.3\"\n"
  "One waypoint: 0x80004005 \"A route needs at least two waypoints.\" from \"ChartCom.RouteCheck.3\"\n"
  "LineType 2: 0x80004005 \"The line type is neither a great circle nor a rhumb line.\" from \"ChartCom.RouteCheck.3\"\n"
  "No SENC open: S_OK\n"
  "<RouteCheck xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
  "xsi:noNamespaceSchemaLocation=\"http://www.example.com/schemas/routecheck.xsd\">\n"
  "  <RouteLegs>\n"
  "    <RouteLeg>\n"
  "      <Index>0</Index>\n"
  "      <Areas>\n"
  "        <Area>\n"
  "          <AreaType>NoData</AreaType>\n"
  "          <Runs>\n"
  "            <Run>\n"
  "              <Features />\n"
  "              <Start>20.800000 -156.684000</Start>\n"
  "              <End>20.810000 -156.684000</End>\n"
  "            </Run>\n"
  "          </Runs>\n"
  "        </Area>\n"
  "      </Areas>\n"
  "    </RouteLeg>\n"
  "  </RouteLegs>\n"
  "</RouteCheck>\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client routecheck: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
# The VPF feature set, registered by its CLSID alone.
execute_process(COMMAND "${CLIENT}" vpffeatureset RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(CONCAT expected
  "CLSIDFromProgID ChartCom.VPFFeatureSet: not found\n"
  "New VPFFeatureSet: Node 0, Text 0, Edge 0, Face 0\n"
  "Add FT_Face: Node 0, Text 0, Edge 0, Face -1\n"
  "Remove FT_Face: Node 0, Text 0, Edge 0, Face 0\n"
  "Add 7: Contains(9) -1, Node 0, Text 0, Edge 0, Face 0\n"
  "Remove 42: Contains(9) 0\n"
  "With an outer unknown: CLASS_E_NOAGGREGATION\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client vpffeatureset: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
# Every creatable class of the server's object map, in its order: made by
# its ProgID, or by its CLSID for VPFManager and VPFFeatureSet, and with an
# outer unknown (taken by S57Draw and the four observers and draw objects).
set(classes
  "DisplayPalette" "GeoPoints" "GeoArea" "GeoPoint" "GeoLine" "GeoRect" "PixelRect" "PixelPoint"
  "S57CellIdentifier" "S57ColourValue" "S57ManagerInitialisationData" "S57FeatureIdentifier" "S57CellIdentifiers"
  "S57ObjectClass" "S57Manager" "S57ProductAndUsage" "S57ColourValues" "HTMLGenerator" "S57Draw" "Library"
  "S57FeatureIdentifiers" "S57ProductAndUsages" "PixelSize" "RasChartPanelIdentifier" "RasManager"
  "RasCatalogueObserver" "RasDraw" "RouteCheck" "S57CatalogueObserver" "S57Colour" "VPFManager"
  "S57ObjectClassCollection" "S57FeatureQuery" "VPFCatalogueObserver" "VPFFeatureSet")
set(expected "")
set(index 0)
foreach(class IN LISTS classes)
  math(EXPR index "${index} + 1")
  set(by "ChartCom.${class}")
  if(class MATCHES "^(VPFManager|VPFFeatureSet)$")
    set(by "CLSID")
  endif()
  set(outer "CLASS_E_NOAGGREGATION")
  if(class MATCHES "^(S57Draw|RasCatalogueObserver|RasDraw|S57CatalogueObserver|VPFCatalogueObserver)$")
    set(outer "S_OK")
  endif()
  string(LENGTH "${index}" digits)
  if(digits EQUAL 1)
    set(index " ${index}")
  endif()
  string(APPEND expected "${index} ${class} by ${by}: S_OK; with an outer unknown: ${outer}\n")
  string(STRIP "${index}" index)
endforeach()
string(APPEND expected "Made 35 of 35 classes\n")
execute_process(COMMAND "${CLIENT}" classes RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client classes: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
client_test_register(/u)
# Without the registration the client reports the unknown class.
execute_process(COMMAND "${CLIENT}" palette RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the client found an unregistered class: ${out}")
endif()
file(REMOVE_RECURSE "${DIR}")
