# Helpers that give every namespace library, test and deliverable one shape.

# qv_library(<ns> [DEPS <targets>...])
#   Static library from Libraries/src/<ns>/**/*.cpp (its subfolders are parts
#   of the one library; fuzz/ holds fuzz programs and ui/ a window library of
#   its own), public headers in Libraries/inc/<ns>/, tests from
#   Libraries/tests/<ns>/*.cpp.
function(qv_library ns)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/Libraries/src/${ns}/*.cpp")
  list(FILTER _src EXCLUDE REGEX "/Libraries/src/${ns}/(fuzz|ui)/")
  if(_src)
    add_library(${ns} STATIC ${_src})
    target_include_directories(${ns} PUBLIC "${CMAKE_SOURCE_DIR}/Libraries/inc")
    target_link_libraries(${ns} PUBLIC ${ARG_DEPS})
  else()
    add_library(${ns} INTERFACE)
    target_include_directories(${ns} INTERFACE "${CMAKE_SOURCE_DIR}/Libraries/inc")
    target_link_libraries(${ns} INTERFACE ${ARG_DEPS})
  endif()
  qv_tests(${ns} "${CMAKE_SOURCE_DIR}/Libraries/tests/${ns}" ${ns} ${ARG_TEST_DEPS})
endfunction()

# The test programs share one precompiled header of the test framework
# (GoogleTest and GoogleMock are the heaviest headers of every test unit),
# made once by a tiny program of the same kind and flags as a test program.
function(qv_test_pch_target out)
  if(NOT TARGET qv_test_pch)
    set(_main "${CMAKE_BINARY_DIR}/qv_test_pch.cpp")
    if(NOT EXISTS "${_main}")
      file(WRITE "${_main}" "int main() { return 0; }\n")
    endif()
    add_executable(qv_test_pch EXCLUDE_FROM_ALL "${_main}")
    set_target_properties(qv_test_pch PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(qv_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_compile_options(qv_test_pch PRIVATE -pthread ${QV_TEST_COMPILE_OPTIONS})
    target_precompile_headers(qv_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  set(${out} qv_test_pch PARENT_SCOPE)
endfunction()

# qv_tests(<name> <folder> <libs>...)
#   One GoogleTest program test_<name> from <folder>/*.cpp, registered with CTest.
function(qv_tests name folder)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(NOT _tests)
    return()
  endif()
  add_executable(test_${name} ${_tests})
  target_link_libraries(test_${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # The test units are compiled unoptimised: they are most of what a cold
  # build compiles and their optimisation buys the tests nothing, while the
  # code under test keeps its own flags.
  target_compile_options(test_${name} PRIVATE ${QV_TEST_COMPILE_OPTIONS})
  if(QV_TEST_PCH)
    qv_test_pch_target(_pch)
    target_precompile_headers(test_${name} REUSE_FROM ${_pch})
    # Some libraries' flags bring -pthread (which defines _REENTRANT); the
    # shared header is only valid where every test unit agrees on it.
    target_compile_options(test_${name} PRIVATE -pthread)
  endif()
  target_compile_definitions(test_${name} PRIVATE
    QV_SHARED_DATA="${QV_SHARED_DATA}"
    QV_TEST_SOURCE_DIR="${folder}"
    QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  qv_version_info(test_${name} "test_${name}" "Tests of ${name}")
  # Each build folder's tests keep their scratch files in a folder of their
  # own (GoogleTest's TempDir), so suites of two checkouts running at the
  # same time never meet in one temporary folder.
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/test-tmp")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QV_SHARED_DATA=${QV_SHARED_DATA}"
                                  ENVIRONMENT_MODIFICATION "TEST_TMPDIR=set:${CMAKE_BINARY_DIR}/test-tmp/")
endfunction()

# qv_version_info(<target> <program name> <description>)
#   Generates the program's version information into the target.
function(qv_version_info target program description)
  set(QV_PROGRAM_NAME "${program}")
  set(QV_PROGRAM_DESCRIPTION "${description}")
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/${target}_VersionInfo.cpp")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/VersionInfo.cpp.in" "${_out}" @ONLY)
  target_sources(${target} PRIVATE "${_out}")
endfunction()

# A window test program that runs a program itself and clicks it through the
# X test extension (Libraries/tests/mfcx_ui/xtest/); Xlib's macros keep the
# driver out of unity batches.
function(qv_xtest_driver target)
  set(_driver "${PROJECT_SOURCE_DIR}/Libraries/tests/mfcx_ui/xtest/XTestDriver.cpp")
  target_sources(${target} PRIVATE "${_driver}")
  set_source_files_properties("${_driver}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${target} PRIVATE X11 ${CMAKE_DL_LIBS})
endfunction()

# Tests that start a program (or a stand-in) holding an importer's
# application mutex, which is named per user, not per test: they never run at
# the same time. Read after the discovered tests, so their names exist then.
function(qv_importer_mutex_tests)
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/ImporterMutexTests.cmake")
  string(JOIN "\n  " _names ${ARGN})
  file(WRITE "${_file}" "set_tests_properties(\n  ${_names}\n  PROPERTIES RESOURCE_LOCK qv_importer_mutexes)\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_file}")
endfunction()

# qv_importer_mutex_suites(<test target> <suite>...)
#   The same lock for every test of the named suites of a test target, as its
#   discovery lists them (<target>_TESTS), so a test added to such a suite is
#   never left to run beside the others.
function(qv_importer_mutex_suites target)
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_MutexSuites.cmake")
  string(JOIN "|" _suites ${ARGN})
  file(WRITE "${_file}" "set(_qv_locked 0)\n"
                        "foreach(_qv_test IN LISTS ${target}_TESTS)\n"
                        "  if(_qv_test MATCHES \"^(${_suites})\\\\.\")\n"
                        "    set_tests_properties(\"\${_qv_test}\" PROPERTIES RESOURCE_LOCK qv_importer_mutexes)\n"
                        "    math(EXPR _qv_locked \"\${_qv_locked} + 1\")\n"
                        "  endif()\n"
                        "endforeach()\n"
                        "if(_qv_locked EQUAL 0)\n"
                        "  message(WARNING \"${target}: no test of ${_suites} to keep apart\")\n"
                        "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_file}")
endfunction()

# qv_command_line_tool(<target>...)
#   Programs with the command-line tools' one start and end
#   (Tools/common/ToolMain.h): "--help", the usage of a wrong call, and the
#   report of any failure with the file behind it.
function(qv_command_line_tool)
  foreach(_target ${ARGN})
    target_include_directories(${_target} PRIVATE "${CMAKE_SOURCE_DIR}/Tools/common")
    target_link_libraries(${_target} PRIVATE env)
  endforeach()
endfunction()

# The programs (executables) of the directory and of every directory below it.
function(_qv_programs_below dir out)
  set(_programs)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      list(APPEND _programs ${_target})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_subdir ${_subdirs})
    _qv_programs_below("${_subdir}" _below)
    list(APPEND _programs ${_below})
  endforeach()
  set(${out} ${_programs} PARENT_SCOPE)
endfunction()

# qv_leak_suppressions_in_every_program()
#   Called once, after every program is declared. In the sanitizer build every
#   program links the leak checker's suppressions (LsanSuppressions.cpp), the
#   same for all: test programs, tools, importers and the client programs that
#   tests start in child processes, so a run is judged the same wherever a
#   program runs. Libraries get none: the suppressions belong to a process.
function(qv_leak_suppressions_in_every_program)
  if(NOT QV_SANITIZE)
    return()
  endif()
  add_library(qv_lsan_suppressions OBJECT "${CMAKE_SOURCE_DIR}/cmake/LsanSuppressions.cpp")
  set_target_properties(qv_lsan_suppressions PROPERTIES UNITY_BUILD OFF)
  _qv_programs_below("${CMAKE_SOURCE_DIR}" _programs)
  foreach(_program ${_programs})
    target_link_libraries(${_program} PRIVATE qv_lsan_suppressions)
  endforeach()
endfunction()
