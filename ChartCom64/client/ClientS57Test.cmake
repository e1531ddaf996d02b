# Registers the SDK in a temporary registry, fills a SENC with the harbour
# cell as the importer's tool does, runs the small client's s57query and
# s57observer commands on it and unregisters:
#   cmake -DREGISTER=... -DCLIENT=... -DSENCTOOL=... -DDATA=<shared data>/s57 -DDIR=... -P
# The query's counts are those of GDAL's reading of US5HA24M.000 (ogrinfo
# -oo LNAM_REFS=ON; ChartCom64/tests/fixtures/US5HA24M_QUERY_REFERENCE.txt):
# 646 feature records less the one no-coverage M_COVR; the 18 lights, the 18
# beacons and buoys that hold them and the aggregation C_AGGR whose peer
# pointers lead to two of those beacons.
include("${CMAKE_CURRENT_LIST_DIR}/ClientTestSteps.cmake")
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
set(ENV{QV_REGISTRY_USER_DIR} "${DIR}")
set(ENV{QV_REGISTRY_MACHINE_DIR} "${DIR}")
set(senc "${DIR}/senc/")
client_test_senc("${senc}" "${DATA}/noaa_US5HA24M/US5HA24M/US5HA24M.000")
client_test_register()

execute_process(COMMAND "${CLIENT}" s57query "${senc}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(not_initialized "0x80004005 \"Query has not been initialized\" from \"ChartCom.S57FeatureQuery.3\"")
set(pair "US5HA24M-1-550 0275512645 04226 US5HA24M-1-550 0275512715 04226")
string(CONCAT expected
  "Results before Construct: ${not_initialized}; SetObjectFilter(null) before it: 0x80070057 \"SetObjectFilter: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.S57FeatureQuery.3\"\n"
  "Construct again: 0x80004005 \"Query has already been initialized\" from \"ChartCom.S57FeatureQuery.3\"\n"
  "US5HA24M without filters: 645 features, first US5HA24M-1-550 0010620662 12345, last US5HA24M-1-550 4275462810 10005, "
  "in FOID order: yes; Results twice: new collections yes, equal contents yes\n"
  "LIGHTS included: 37 features (BCNLAT 6, BCNSPP 3, BOYLAT 8, BOYSAW 1, C_AGGR 1, LIGHTS 18)\n"
  "LIGHTS excluded: 608 features\n"
  "Light 550 275512645 4226 given in US5HA24M: excluded 643 features; included: ${pair}\n"
  "Light 550 275512645 4226 given in GB5X01NE: excluded 643 features; included: ${pair}\n"
  "An empty feature filter, excluded: 645 features\n"
  "Area 20.895 20.88 -156.68 -156.695: 89 features (BCNLAT 6, BCNSPP 3, BUAARE 2, BUISGL 5, COALNE 5, CTNARE 1, "
  "C_AGGR 1, DAYMAR 6, DEPARE 7, DEPCNT 13, LIGHTS 9, LNDARE 1, LNDMRK 2, LNDRGN 1, MAGVAR 1, M_COVR 1, M_NPUB 1, "
  "M_NSYS 1, M_QUAL 3, OBSTRN 2, PILPNT 1, RESARE 1, RIVERS 1, SBDARE 2, SLCONS 7, SOUNDG 2, UWTROC 4)\n"
  "GB5X01NE, not in the SENC: 0 features\n"
  "S57ObjectClassCollection: Item(1) twice the same object: yes; Remove(1): 0x80070057 \"There is no item at that position (counted from 0).\" from \"ChartCom.S57ObjectClassCollection.3\"; Remove(0): S_OK\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client s57query: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()

# Another process installs a cell into the open SENC and releases it.
execute_process(COMMAND "${CLIENT}" s57observer "${senc}" "${SENCTOOL}" "${DATA}/noaa_US4MD81M/US4MD81M/US4MD81M.000"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(CONCAT expected
  "Register(null): 0x80070057 \"Register: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.S57CatalogueObserver.3\"; Unregister before Register: S_OK\n"
  "OnChanged after OpenSenc: 1\n"
  "OnChanged after senctool cellfile US4MD81M.000 in another process (status 0): 1, within 3 s: yes\n"
  "OnChanged after CloseSenc: 1\n"
  "OnChanged after OpenSencAndWVS without a SENC folder: 0\n"
  "OnChanged after Unregister and OpenSenc: 0\n"
  "Unadvise of that cookie again: 0x80040200\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client s57observer: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()

client_test_register(/u)
file(REMOVE_RECURSE "${DIR}")
