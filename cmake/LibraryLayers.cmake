# Checks that the libraries look only down their layers.
#
#   cmake -DQV_SOURCE_DIR=<tree> -P cmake/LibraryLayers.cmake
#
# The layers are the "# Layer <n>" comment lines of <tree>/Libraries/CMakeLists.txt;
# each qv_library(<ns> ...) line below one belongs to that layer, and Platform
# (the headers <plat/...>) lies below them all. The production code of a
# library (Libraries/inc/<ns>/ and Libraries/src/<ns>/, fuzz entry points
# aside) may include the headers of a library of a lower layer and its own,
# never those of another library of its own layer or of one above; its DEPS
# name no library of its layer or above; Platform includes no library; and
# every folder of Libraries/inc and Libraries/src is a library with a layer.
# A window library <ns>_ui (an add_library line under a layer) owns the
# sources in Libraries/src/<ns>/ui/ and the headers in Libraries/inc/<ns>/
# named like them.
# Each breach is printed as a line; the script fails when there is one.

if(NOT QV_SOURCE_DIR)
  message(FATAL_ERROR "LibraryLayers: QV_SOURCE_DIR is not set")
endif()
set(_list "${QV_SOURCE_DIR}/Libraries/CMakeLists.txt")
if(NOT EXISTS "${_list}")
  message(FATAL_ERROR "LibraryLayers: ${_list} does not exist")
endif()

# The layer of each library, and each library's DEPS, from the list.
file(STRINGS "${_list}" _lines)
set(_libraries)
set(_layer "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^# Layer ([0-9]+)")
    set(_layer "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^[ \t]*add_library\\(([a-z0-9_]+)_ui[ \t]")
    # A window library beside a namespace (sources in src/<ns>/ui/): its
    # layer is the one it stands under; its links are checked by the linker.
    set(_layer_of_${CMAKE_MATCH_1}_ui "${_layer}")
  elseif(_line MATCHES "^qv_library\\(([a-z0-9_]+)(.*)\\)")
    set(_ns "${CMAKE_MATCH_1}")
    set(_rest "${CMAKE_MATCH_2}")
    if(_layer STREQUAL "")
      message(FATAL_ERROR "LibraryLayers: qv_library(${_ns}) stands before the first layer line")
    endif()
    list(APPEND _libraries "${_ns}")
    set(_layer_of_${_ns} "${_layer}")
    string(REGEX REPLACE "TEST_DEPS.*" "" _rest "${_rest}")
    string(REGEX REPLACE "^[ \t]*DEPS" "" _rest "${_rest}")
    separate_arguments(_deps_of_${_ns} UNIX_COMMAND "${_rest}")
  endif()
endforeach()

set(_breaches)

foreach(_ns IN LISTS _libraries)
  foreach(_dep IN LISTS _deps_of_${_ns})
    if(DEFINED _layer_of_${_dep} AND NOT _dep STREQUAL _ns AND
       NOT _layer_of_${_dep} LESS _layer_of_${_ns})
      list(APPEND _breaches
        "Libraries/CMakeLists.txt: ${_ns} (layer ${_layer_of_${_ns}}) depends on ${_dep} (layer ${_layer_of_${_dep}})")
    endif()
  endforeach()
endforeach()

# The include lines of a file checked against the layer of its library
# (0 for Platform).
function(qv_layers_check_file path ns layer)
  file(STRINGS "${path}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*<[a-z0-9_]+/")
  file(RELATIVE_PATH _rel "${QV_SOURCE_DIR}" "${path}")
  foreach(_inc IN LISTS _includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([a-z0-9_]+)/.*" "\\1" _target "${_inc}")
    if(_target STREQUAL ns OR NOT DEFINED _layer_of_${_target})
      continue()
    endif()
    if(NOT _layer_of_${_target} LESS layer)
      string(STRIP "${_inc}" _inc)
      list(APPEND _breaches
        "${_rel}: ${ns} (layer ${layer}) includes ${_target} (layer ${_layer_of_${_target}}): ${_inc}")
    endif()
  endforeach()
  set(_breaches "${_breaches}" PARENT_SCOPE)
endfunction()

foreach(_kind inc src)
  file(GLOB _folders LIST_DIRECTORIES true "${QV_SOURCE_DIR}/Libraries/${_kind}/*")
  foreach(_folder IN LISTS _folders)
    if(NOT IS_DIRECTORY "${_folder}")
      continue()
    endif()
    get_filename_component(_ns "${_folder}" NAME)
    if(NOT DEFINED _layer_of_${_ns})
      list(APPEND _breaches "Libraries/${_kind}/${_ns}: no qv_library line under a layer names it")
      continue()
    endif()
    file(GLOB_RECURSE _files "${_folder}/*.h" "${_folder}/*.hpp" "${_folder}/*.cpp" "${_folder}/*.inl")
    foreach(_file IN LISTS _files)
      if(_file MATCHES "/fuzz/")
        continue()
      endif()
      get_filename_component(_stem "${_file}" NAME_WE)
      set(_ui_file FALSE)
      if(DEFINED _layer_of_${_ns}_ui)
        if(_kind STREQUAL "src" AND _file MATCHES "/${_ns}/ui/")
          set(_ui_file TRUE)
        elseif(_kind STREQUAL "inc" AND EXISTS "${QV_SOURCE_DIR}/Libraries/src/${_ns}/ui/${_stem}.cpp")
          set(_ui_file TRUE)
        endif()
      endif()
      if(_ui_file)
        qv_layers_check_file("${_file}" "${_ns}_ui" "${_layer_of_${_ns}_ui}")
      else()
        qv_layers_check_file("${_file}" "${_ns}" "${_layer_of_${_ns}}")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE _platform_files "${QV_SOURCE_DIR}/Platform/inc/*.h" "${QV_SOURCE_DIR}/Platform/src/*.h"
     "${QV_SOURCE_DIR}/Platform/src/*.cpp")
foreach(_file IN LISTS _platform_files)
  if(_file MATCHES "/fuzz/")
    continue()
  endif()
  qv_layers_check_file("${_file}" "plat" 0)
endforeach()

list(LENGTH _libraries _count)
if(_breaches)
  list(LENGTH _breaches _n)
  foreach(_b IN LISTS _breaches)
    message("${_b}")
  endforeach()
  message(FATAL_ERROR "${_n} include lines or dependencies look up or across a layer")
endif()
message("${_count} libraries: every include line and dependency looks down")
