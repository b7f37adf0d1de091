# Starts the desktop window on a virtual display with each renderer (and with
# none asked for, which on the display's software GL is the CPU), lets the
# main menu show, saves a screenshot and quits; the log must name the renderer
# asked for (GL must not have fallen back to the CPU) and the picture must not
# be blank.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SDL_AUDIODRIVER} dummy)

function(check_screenshot renderer expected_log)
  set(choice --renderer ${renderer})
  if(renderer STREQUAL "default")
    set(choice)
  endif()
  execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x900x24" ${PROGRAM} --data ${WORK}/data ${choice}
                          --screenshot-after 1.5 ${WORK}/menu-${renderer}.png --quit
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 90)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${renderer}: exit code ${rc}\n${out}\n${err}")
  endif()
  if(NOT out MATCHES "drawing with ${expected_log}")
    message(FATAL_ERROR "${renderer}: the log does not say \"drawing with ${expected_log}\"\n${out}\n${err}")
  endif()
  if(NOT EXISTS ${WORK}/menu-${renderer}.png)
    message(FATAL_ERROR "${renderer}: no screenshot\n${out}\n${err}")
  endif()
  execute_process(COMMAND ${PNG_COLOURS} ${WORK}/menu-${renderer}.png OUTPUT_VARIABLE info RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${renderer}: screenshot is not a readable PNG")
  endif()
  string(STRIP "${info}" info)
  string(REPLACE " " ";" info "${info}")
  list(GET info 0 w)
  list(GET info 1 h)
  list(GET info 2 colours)
  if(NOT w EQUAL 1340 OR NOT h EQUAL 640)
    message(FATAL_ERROR "${renderer}: screenshot is ${w}x${h}, expected 1340x640")
  endif()
  if(colours LESS 8)
    message(FATAL_ERROR "${renderer}: screenshot looks blank: ${colours} colour(s)")
  endif()
  message(STATUS "${renderer}: ${out}")
  set(stderr_text "${err}" PARENT_SCOPE)
endfunction()

if(WITH_GL)
  check_screenshot(gl "OpenGL")
  # The virtual display's GL is Mesa's llvmpipe: by default the window draws on
  # the CPU there, and says why.
  check_screenshot(default "CPU")
  if(NOT stderr_text MATCHES "drawing on the CPU: the OpenGL here \\([^)]*llvmpipe")
    message(FATAL_ERROR "default: no line saying why the CPU draws:\n${stderr_text}")
  endif()
else()
  message(STATUS "gl: skipped, this build has no GL renderer")
endif()
check_screenshot(cpu "CPU")
