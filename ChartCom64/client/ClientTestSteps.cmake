# Steps the client test scripts share (included by them in script mode);
# a step that fails ends the script with what the program printed.

# Registers the SDK in the registry the script has set up; with "/u"
# unregisters it.
function(client_test_register)
  execute_process(COMMAND "${REGISTER}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    if(ARGN)
      message(FATAL_ERROR "unregistering failed: ${out}${err}")
    endif()
    message(FATAL_ERROR "registering failed: ${out}${err}")
  endif()
endfunction()

# Creates the SENC folder SENC and installs the cell file CELL into it, as
# the importer's tool does.
function(client_test_senc senc cell)
  foreach(step "create;${senc}" "cellfile;${senc};${cell}")
    execute_process(COMMAND "${SENCTOOL}" ${step} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "senctool ${step}: rc ${rc}, output:\n${out}${err}")
    endif()
  endforeach()
endfunction()
