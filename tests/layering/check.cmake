# Compiles the probes of this folder as an engine source is compiled: the engine
# header must be found, the game headers must not.
#   -DCXX=compiler -DINCLUDES=dir;dir -DPROBES=this folder
set(flags -std=c++20 -fsyntax-only)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()

function(compile probe out_rc out_log)
  execute_process(COMMAND ${CXX} ${flags} ${PROBES}/${probe}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_log} "${log}" PARENT_SCOPE)
endfunction()

compile(engine_header.cpp rc log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "an engine header is not found from the engine:\n${log}")
endif()
foreach(probe game_header.cpp game_header_by_path.cpp)
  compile(${probe} rc log)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${probe}: the engine can include a game header")
  endif()
  if(NOT log MATCHES "GameScene\\.h.*(No such file|not found)")
    message(FATAL_ERROR "${probe} failed for another reason than the missing game header:\n${log}")
  endif()
endforeach()
