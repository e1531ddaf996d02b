# Registers the SDK in a temporary registry, fills a SENC with the harbour
# cell as the importer's tool does and runs the small client's htmlgen
# command on it, with a data folder of its own (where the pages keep their
# temporary files) and a fake xdg-open on PATH that records what it is
# asked to open; no link of the pick may reach it:
#   cmake -DREGISTER=... -DCLIENT=... -DSENCTOOL=... -DDATA=<shared data>/s57 -DDIR=... -P
# The light values are GDAL's reading of US5HA24M.000 (see the client's
# ClientHtmlGenerator.cpp): 550 275512645 4226 flashing green, period 4 s,
# height 3 m, on the beacon "Mala Channel Light 1" at 20.8875207,-156.6879589
# (20 53'15.07"N 156 41'16.65"W); 550 1184230191 103 sector 333 to 142,
# 7 nM, 13.4 m. The open-water point lies in a DEPARE of DRVAL1 36.5.
include("${CMAKE_CURRENT_LIST_DIR}/ClientTestSteps.cmake")
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/bin" "${DIR}/data-home")
set(ENV{QV_REGISTRY_USER_DIR} "${DIR}")
set(ENV{QV_REGISTRY_MACHINE_DIR} "${DIR}")
set(ENV{XDG_DATA_HOME} "${DIR}/data-home")
file(WRITE "${DIR}/bin/xdg-open" "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '${DIR}/opens.log'\n")
file(CHMOD "${DIR}/bin/xdg-open" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{PATH} "${DIR}/bin:$ENV{PATH}")
set(senc "${DIR}/senc/")
client_test_senc("${senc}" "${DATA}/noaa_US5HA24M/US5HA24M/US5HA24M.000")
client_test_register()

execute_process(COMMAND "${CLIENT}" htmlgen "${senc}" "${DIR}/pages" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
string(CONCAT expected
  "ProcessEvent on a new HTMLGenerator: 0x80070057 \"Do S57PropertiesAtPoint first\" from \"ChartCom.HTMLGenerator.3\", an interface\n"
  "HTML on a new HTMLGenerator: 0x80070057 \"Do S57PropertiesAtPoint first\" from \"ChartCom.HTMLGenerator.3\", an interface\n"
  "HTML with a null out pointer: 0x80070057 \"HTML: An argument is not valid: a null object, an object this server did not make or of another class, or a value the call does not take.\" from \"ChartCom.HTMLGenerator.3\", an interface\n"
  "S57PropertiesAtPoint with a null S57Draw: 0x80070057 \"Null S57Draw parameter\" from \"ChartCom.HTMLGenerator.3\", an interface\n"
  "S57PropertiesAtPoint with a null PixelPoint: 0x80070057 \"Null PixelPoint parameter\" from \"ChartCom.HTMLGenerator.3\", an interface\n"
  "Temporary page files before the first pick: 0\n"
  "At the light 550 275512645 4226 (GDAL: 20.8875207,-156.6879589): S_OK\n"
  "  home lists the beacon \"Mala Channel Light 1\": yes; the light (LIGHTS): yes\n"
  "  the light's description \"Fl G 4.0s\", the chart's text beside it: yes; its rhythm picture (img) is a file: yes\n"
  "  its height in metres \"3 m\": yes; the beacon's position by the position formats' entry 2 (degrees, minutes and seconds to 2 decimals): yes\n"
  "Temporary page files while the pages are shown: more than 0: yes\n"
  "(10.5, 20.4) is looked up as (11, 20): yes (20°53'33.19\"N 156°41'34.63\"W), not as (10, 20): yes\n"
  "(-0.4, 5): S_OK; (-0.5, 5), looked up as (-1, 5): 0x80070057 \"PixelPoint not on drawing surface\" from \"ChartCom.HTMLGenerator.3\", an interface\n"
  "(5000, 5000): 0x80070057 \"PixelPoint not on drawing surface\" from \"ChartCom.HTMLGenerator.3\", an interface; home still lists the beacon: yes\n"
  "ProcessEvent: \"gohome\" 2, \"goback\" 3, \"highlight:US5HA24M-1-550 0275512645 04226\" 5, \"unhighlight:\" 5, \"morefeatures:,<handle>\" 6, \"showinvisible:1\" 7, \"showinvisible:0\" 7, \"https://example.org/\" 1, \"shellexecute:/bin/sh\" 0, \"shellexecute:../../../../etc/passwd,<handle>\" 0, \"\" 1, null 1; SHA_GoForward from none of them: yes\n"
  "At the sectored light 550 1184230191 103 (GDAL: 20.8688794,-156.6778451): S_OK\n"
  "  sector in whole degrees \"333° to 142°\": yes; height \"13.4 m\": yes; range in nautical miles \"7 nM\": yes\n"
  "On open water off Lahaina (20.874576,-156.705794): S_OK\n"
  "  home shows the depth area from 36.5 m: yes; the beacon: no\n"
  "Temporary page files after the generator's release: 0\n")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "client htmlgen: rc ${rc}, output:\n${out}${err}\nexpected:\n${expected}")
endif()
if(EXISTS "${DIR}/opens.log")
  file(READ "${DIR}/opens.log" opened)
  message(FATAL_ERROR "a link of the pick opened: ${opened}")
endif()
foreach(page light_home.html light_astro.html sectored_light_home.html open_water_home.html)
  if(NOT EXISTS "${DIR}/pages/${page}")
    message(FATAL_ERROR "client htmlgen wrote no ${page}")
  endif()
endforeach()

client_test_register(/u)
file(REMOVE_RECURSE "${DIR}")
