# The drawing client draws only through the public calls: the SDK's objects
# and the component layer's memory device contexts and DIB sections. None
# of the internal drawing surface is linked into it, and it calls the
# public device-context functions of libplatcom.so.
#
#   cmake -DNM=... -DPROGRAM=... -P ClientPublicCallsTest.cmake
execute_process(COMMAND "${NM}" -C "${PROGRAM}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${PROGRAM} (${rc})")
endif()
string(REGEX MATCHALL "[^\n]*plat::gdi::(DeviceContext|Bitmap|Graphics)[^\n]*" internal "${symbols}")
if(internal)
  list(LENGTH internal count)
  list(GET internal 0 first)
  message(FATAL_ERROR "${PROGRAM} holds ${count} symbols of the internal drawing surface, the first: ${first}")
endif()
foreach(call CreateMemoryDC DeleteMemoryDC CreateDIBSection32 SelectDIBSection DeleteDIBSection)
  if(NOT symbols MATCHES " U plat::com::${call}\\(")
    message(FATAL_ERROR "${PROGRAM} does not call plat::com::${call} of the component layer")
  endif()
endforeach()
