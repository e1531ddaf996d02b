# Copies the sample VENC (the sample library under "database/" beside an
# empty "quarvane.venc"), fills a SENC with the bay cell US4MD81M as the
# importer's tool does, registers the SDK in a temporary registry, runs the
# drawing client's s57vpf command and unregisters:
#   cmake -DREGISTER=... -DDRAWCLIENT=... -DSENCTOOL=... -DDATA=<shared data> -DFIXTURES=... -DDIR=... -P
# The coverages answer at the light equals the VPF answers' fixture; the
# features there are the light (its whole answer in the fixture) over the
# water and earth cover areas it stands in.
include("${CMAKE_CURRENT_LIST_DIR}/ClientTestSteps.cmake")
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/venc/database" "${DIR}/out")
set(ENV{QV_REGISTRY_USER_DIR} "${DIR}/registry")
set(ENV{QV_REGISTRY_MACHINE_DIR} "${DIR}/registry")
file(TOUCH "${DIR}/venc/quarvane.venc")
file(COPY "${DATA}/vpf/dnc17/DNC17" DESTINATION "${DIR}/venc/database")
set(senc "${DIR}/senc/")
client_test_senc("${senc}" "${DATA}/s57/noaa_US4MD81M/US4MD81M/US4MD81M.000")
client_test_register()

execute_process(COMMAND "${DRAWCLIENT}" s57vpf "${DIR}/venc" "${senc}" "${DIR}/out"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(CONCAT expected
  "SetVPFManager(null): 0x80070057 \"SetVPFManager: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.S57Draw.3\"\n"
  "SetVPFManager before OpenVenc: S_OK\n"
  "SetVPFManager with another manager: 0x80004005 \"Manager already set\" from \"ChartCom.S57Draw.3\"\n"
  "OpenVenc: S_OK\n"
  "Draw COA17D_100k_alone: S_OK\n"
  "Draw COA17D_50k_light: S_OK\n"
  "The light at pixel 400.0,300.0\n"
  "VPFCoveragesAtPoint: libraries DNC, 8 coverages (Cultural Landmarks Earth Cover Hydrography Inland Waterways "
  "Land Cover Aids to Navigation Obstructions Port Facilities)\n"
  "VPFFeaturesAtPoint: 3 features: LIGHTSP.PFT 1, HYDAREA.AFT 245, ECRAREA.AFT 301\n"
  "SetVPFManager with a SENC drawn: S_OK\n"
  "Draw US4MD81M_50k_without_vpf: S_OK\n"
  "Draw US4MD81M_50k_with_vpf: S_OK\n"
  "US4MD81M with the VPF manager: 0 pixels differ from without\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "drawclient s57vpf: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()

# The answers with the VENC's folder written as the fixtures write it.
file(READ "${DIR}/out/vpf_coverages_at_light.xml" coverages)
file(READ "${DIR}/out/vpf_features_at_light.xml" features)
string(REPLACE "${DIR}/venc/" "<VENC>/" coverages "${coverages}")
string(REPLACE "${DIR}/venc/" "<VENC>/" features "${features}")
file(READ "${FIXTURES}/vpf_coverages_at_light.xml" expected)
if(NOT coverages STREQUAL expected)
  message(FATAL_ERROR "VPFCoveragesAtPoint at the light:\n${coverages}\nexpected:\n${expected}")
endif()
file(READ "${FIXTURES}/vpf_light_feature.xml" light)
string(FIND "${light}" "  <Feature>" start)
string(FIND "${light}" "</Features>" end REVERSE)
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${light}" ${start} ${length} light)
string(FIND "${features}" "${light}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "VPFFeaturesAtPoint at the light lacks the light's answer:\n${features}")
endif()
foreach(picture COA17D_100k_alone COA17D_50k_light US4MD81M_50k_without_vpf US4MD81M_50k_with_vpf)
  if(NOT EXISTS "${DIR}/out/${picture}.png")
    message(FATAL_ERROR "no ${picture}.png")
  endif()
endforeach()

client_test_register(/u)
file(REMOVE_RECURSE "${DIR}")
