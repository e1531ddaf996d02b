# Fuzz entry points. Every reader of outside bytes has one in a fuzz/ folder
# beside its sources: a unit that defines the libFuzzer entry
# `int LLVMFuzzerTestOneInput(const uint8_t*, size_t)`, or, where a test
# program holds several, a named entry `QvFuzz<Name>` that defines the
# libFuzzer entry only under QV_FUZZ_<NAME> (FuzzCellCatalyst.cpp:
# QvFuzzCellCatalyst, QV_FUZZ_CELL_CATALYST). Seed files kept in the tree lie
# in fuzz/seeds/<unit name>/ (fuzz/seeds/FuzzCellCatalyst/); a crash found by
# fuzzing becomes a seed file there. A replay test whose seeds are made by
# its fixtures may also write them to <build>/fuzz-seeds/<unit name>/, which
# scripts/fuzz passes to the libFuzzer program as well.
#
# qv_fuzz(<library> <fuzz folder> [TEST <test program>])
#   Ordinary builds: the entry units are compiled into the library's test
#   program (test_<library> unless named), whose tests replay them over their
#   seeds and seeded mutations (FuzzReplay.h, seed folder QV_FUZZ_SEEDS, and
#   QV_FUZZ_SEEDS_<LIBRARY> where one test program serves several libraries).
#   QV_FUZZ builds (clang, scripts/fuzz): one libFuzzer program per entry
#   unit, fuzz/fuzz_<library>_<Name>, linked with the library, plus a file
#   fuzz/fuzz_<library>_<Name>.seeds naming its seed folder; target
#   qv_fuzz_all builds them all.
function(qv_fuzz lib folder)
  cmake_parse_arguments(ARG "" "TEST" "" ${ARGN})
  if(NOT ARG_TEST)
    set(ARG_TEST test_${lib})
  endif()
  file(GLOB _units CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(NOT QV_FUZZ)
    if(TARGET ${ARG_TEST} AND _units)
      target_sources(${ARG_TEST} PRIVATE ${_units})
      target_include_directories(${ARG_TEST} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/fuzz")
      # QV_FUZZ_SEEDS names the first library's seed folder of a test
      # program; every library's is also QV_FUZZ_SEEDS_<LIBRARY>, for a test
      # program that holds the entry points of several.
      get_target_property(_first ${ARG_TEST} QV_FUZZ_SEEDS_FOLDER)
      if(NOT _first)
        target_compile_definitions(${ARG_TEST} PRIVATE QV_FUZZ_SEEDS="${folder}/seeds")
        set_property(TARGET ${ARG_TEST} PROPERTY QV_FUZZ_SEEDS_FOLDER "${folder}/seeds")
      endif()
      string(MAKE_C_IDENTIFIER "${lib}" _id)
      string(TOUPPER "${_id}" _id)
      target_compile_definitions(${ARG_TEST} PRIVATE QV_FUZZ_SEEDS_${_id}="${folder}/seeds")
    endif()
    return()
  endif()
  if(NOT TARGET qv_fuzz_all)
    add_custom_target(qv_fuzz_all)
  endif()
  foreach(_unit ${_units})
    get_filename_component(_stem "${_unit}" NAME_WE)
    string(REGEX REPLACE "^Fuzz" "" _name "${_stem}")
    string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" _macro "${_name}")
    string(TOUPPER "QV_FUZZ_${_macro}" _macro)
    set(_exe fuzz_${lib}_${_name})
    add_executable(${_exe} "${_unit}")
    set_target_properties(${_exe} PROPERTIES UNITY_BUILD OFF
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    target_compile_definitions(${_exe} PRIVATE ${_macro} QV_SHARED_DATA="${QV_SHARED_DATA}")
    target_link_libraries(${_exe} PRIVATE ${lib})
    target_include_directories(${_exe} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/fuzz")
    target_link_options(${_exe} PRIVATE -fsanitize=fuzzer)
    qv_version_info(${_exe} "${_exe}" "Fuzzing of ${_stem}")
    file(WRITE "${CMAKE_BINARY_DIR}/fuzz/${_exe}.seeds" "${folder}/seeds/${_stem}\n")
    add_dependencies(qv_fuzz_all ${_exe})
  endforeach()
endfunction()
