# Copies the sample VENC twice (the sample library under "database/" beside
# an empty "quarvane.venc"), registers the SDK in a temporary registry, runs
# the small client's vpf command with CMake as the other process that
# touches a store, and unregisters:
#   cmake -DREGISTER=... -DCLIENT=... -DSTUB=... -DDATA=<shared data>/vpf -DDIR=... -P
include("${CMAKE_CURRENT_LIST_DIR}/ClientTestSteps.cmake")
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/plain" "${DIR}/bin")
set(ENV{QV_REGISTRY_USER_DIR} "${DIR}/registry")
set(ENV{QV_REGISTRY_MACHINE_DIR} "${DIR}/registry")
foreach(venc venc venc2)
  file(MAKE_DIRECTORY "${DIR}/${venc}/database")
  file(TOUCH "${DIR}/${venc}/quarvane.venc")
  file(COPY "${DATA}/dnc17/DNC17" DESTINATION "${DIR}/${venc}/database")
endforeach()
# The stand-in importer under the VPF importer's name.
file(COPY_FILE "${STUB}" "${DIR}/bin/ImportVpf")
client_test_register()

execute_process(COMMAND "${CLIENT}" vpf "${DIR}" "${CMAKE_COMMAND}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(touched "(touch status 0): OnChanged")
set(levels "Use -1, level 3")
string(CONCAT expected
  "CLSIDFromProgID ChartCom.VPFManager: not found\n"
  "Register before any OpenVenc: 0x80004005 \"Call OpenVenc first\" from \"ChartCom.VPFCatalogueObserver.3\", "
  "an interface\n"
  "OpenVenc with a null library: 0x80070057 \"OpenVenc: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.VPFManager.3\"\n"
  "OpenVenc plain: 0x80004005 \"Not a valid VPF chart folder\" from \"ChartCom.VPFManager.3\", an interface\n"
  "IteratorGuide twice: one object; Count 0\n"
  "OpenVenc without the separator: S_OK\n"
  "OpenVenc with it: S_OK\n"
  "Database 1: DNC17, Use -1, 1 libraries\n"
  "  Library 1: coa17d, Use -1, Extent N 42, S 36, E -75, W -78, 10 coverages\n"
  "    cul \"Cultural Landmarks\", ${levels}\n"
  "    dqy \"Data Quality\", Use 0, level 3\n"
  "    ecr \"Earth Cover\", ${levels}\n"
  "    hyd \"Hydrography\", ${levels}\n"
  "    iwy \"Inland Waterways\", ${levels}\n"
  "    lcr \"Land Cover\", ${levels}\n"
  "    lim \"Limits\", Use 0, level 3\n"
  "    nav \"Aids to Navigation\", ${levels}\n"
  "    obs \"Obstructions\", ${levels}\n"
  "    por \"Port Facilities\", ${levels}\n"
  "Item 0: 0x80070057 \"Item: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.VPFIteratorGuide_LibraryUse.3\"; Item Count + 1: 0x80070057 \"Item: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.VPFIteratorGuide_LibraryUse.3\"; Item \"abc\": 0x80070057 \"Item: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.VPFIteratorGuide_LibraryUse.3\"\n"
  "Item \"2\": dqy; _NewEnum: cul dqy ecr hyd iwy lcr lim nav obs por\n"
  "Use put 1 on lim reads -1 here and -1 through another use object\n"
  "Use put -1 on lim reads -1 here and -1 through another use object\n"
  "Register: S_OK; again: S_OK\n"
  "Use false on hyd, the store touched ${touched} 1\n"
  "hyd Use after the rebuild: 0, through a new use object: 0\n"
  "OpenVenc venc2: S_OK, OnChanged 1\n"
  "hyd Use through the old use object: 0, through a new one: -1\n"
  "venc2 touched ${touched} 0\n"
  "Registered again, venc2 touched ${touched} 1\n"
  "A sink unregistering in its handler, venc2 touched ${touched} 1\n"
  "The other sink: OnChanged 1\n"
  "Touched again ${touched} 0\n"
  "Registered with a second manager, venc2 touched ${touched} 0\n"
  "venc touched ${touched} 1\n"
  "CloseVenc twice: S_OK; Register after it: S_OK\n"
  "The guide after CloseVenc: Count 1\n"
  "RunInstallApplication before OpenVenc: 0x80004005 \"RunInstallApplication: The call failed.\" from \"ChartCom.VPFManager.3\"\n"
  "RunInstallApplication of a folder without it: 0x80070057 \"File not found, ${DIR}/plain/ImportVpf\" from \"ChartCom.VPFManager.3\"\n"
  "RunInstallApplication: S_OK\n"
  "Arguments: \"/v\" \"${DIR}/venc\"\n"
  "RunInstallApplication while it runs: 0x80004005 \"RunInstallApplication: The call failed.\" from \"ChartCom.VPFManager.3\"\n"
  "Started again: no\n"
  "RunInstallApplication after CloseVenc: 0x80004005 \"RunInstallApplication: The call failed.\" from \"ChartCom.VPFManager.3\"\n"
  "OpenVenc plain again: 0x80004005 \"Not a valid VPF chart folder\" from \"ChartCom.VPFManager.3\"\n"
  "RunInstallApplication after it: 0x80004005 \"RunInstallApplication: The call failed.\" from \"ChartCom.VPFManager.3\"\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client vpf: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()

client_test_register(/u)
file(REMOVE_RECURSE "${DIR}")
