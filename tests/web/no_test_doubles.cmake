# The functions the page ships (the link's symbol map) include its own host
# and none of the test doubles: the driver, the recording audio engine and
# message host.
#   cmake -DSYMBOLS=build-web/heartpuzzle.js.symbols -P no_test_doubles.cmake
file(READ ${SYMBOLS} names)
string(FIND "${names}" "hp::web::WebHost::start" own)
if(own EQUAL -1)
  message(FATAL_ERROR "${SYMBOLS} does not name the page's host: not the page's symbol map?")
endif()
foreach(double hp::GameDriver eng::RecordingAudioEngine eng::RecordingHost)
  string(FIND "${names}" "${double}::" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the page ships a test double: ${double}")
  endif()
endforeach()
