# The desktop window on a virtual display, judged by its own screenshots of
# the window (bars included):
#   CASE=question: Esc on the main menu shows the game's question, the board
#                  over a darkened menu.
#   CASE=sizes:    windows of 16:9 and 20:9 are filled to every edge.
#   CASE=second:   a second window on a data folder in use says so in the
#                  game's dialog and saves nothing there.
#   CASE=keys:     F12 with no data folder saves nothing anywhere; F11 twice
#                  with no window manager restores the window's size.
#   CASE=resize:   a window opened at 1340x640 and then made 2400x1080 is
#                  filled to every edge once the resize rests.
#   CASE=notice:   the "no walkthroughs" notice over the walkthrough dialog
#                  closes with a click on its OK, and the dialog beneath with
#                  its back button: the level shows undarkened again.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SDL_AUDIODRIVER} dummy)

function(png_facts file out)
  execute_process(COMMAND ${PNG_COLOURS} ${file} ${ARGN} OUTPUT_VARIABLE info RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${file}: ${err}")
  endif()
  string(STRIP "${info}" info)
  string(REPLACE " " ";" info "${info}")
  set(${out} "${info}" PARENT_SCOPE)
endfunction()

# The game's dialog board (rose) at the centre over the darkened menu.
function(expect_board_over_menu file)
  png_facts(${file} grass 60 600)
  png_facts(${file} board 440 250)
  list(GET grass 0 gr)
  list(GET grass 1 gg)
  list(GET grass 2 gb)
  list(GET board 0 br)
  list(GET board 1 bg)
  list(GET board 2 bb)
  if(gr GREATER 90 OR gg GREATER 90 OR gb GREATER 90)
    message(FATAL_ERROR "${file}: the menu is not darkened behind the dialog: ${grass}")
  endif()
  math(EXPR rose_g "${bg} + 50")
  math(EXPR rose_b "${bb} + 20")
  if(br LESS 130 OR br LESS rose_g OR br LESS rose_b)
    message(FATAL_ERROR "${file}: no rose dialog board at the centre: ${board}")
  endif()
endfunction()

# xvfb-run -a can pick a display another run on the machine takes first; such
# a start is tried again.
function(run_window script)
  foreach(attempt 1 2 3)
    execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 2560x1440x24" sh -c "${script}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 90)
    if(rc EQUAL 0)
      return()
    endif()
    if(NOT err MATCHES "Xvfb failed to start|already active|Server is already")
      break()
    endif()
  endforeach()
  message(FATAL_ERROR "exit code ${rc}\n${out}\n${err}")
endfunction()

if(CASE STREQUAL "question")
  # F12 until the menu is in (not the plain placeholder while its pictures
  # decode), then Esc, then F12 for the question; SIGTERM closes the window.
  set(D ${WORK}/data)
  run_window("'${PROGRAM}' --data '${D}' --mute & pid=$!; \
timeout 30 '${XDOTOOL}' search --sync --name 'Heart Puzzle' > '${WORK}/window' || exit 3; \
w=$(head -n 1 '${WORK}/window'); i=0; \
while [ $i -lt 60 ]; do '${XDOTOOL}' key --window $w F12; sleep 0.5; \
  f=$(ls -t '${D}'/screenshot-*.png 2>/dev/null | head -n 1); \
  if [ -n \"$f\" ] && [ $('${PNG_COLOURS}' \"$f\" | cut -d' ' -f3) -gt 1000 ]; then break; fi; i=$((i+1)); done; \
'${XDOTOOL}' key --window $w Escape || exit 4; sleep 1.5; rm -f '${D}'/screenshot-*.png; \
'${XDOTOOL}' key --window $w F12; sleep 1; mv \"$(ls -t '${D}'/screenshot-*.png | head -n 1)\" '${WORK}/question.png'; \
kill $pid; wait $pid")
  if(NOT EXISTS ${WORK}/question.png)
    message(FATAL_ERROR "no screenshot of the question")
  endif()
  expect_board_over_menu(${WORK}/question.png)
elseif(CASE STREQUAL "second")
  # A second window on the folder the first one plays on: the game's own
  # dialog says so, and it plays without saving; the first one's save stays.
  set(D ${WORK}/data)
  run_window("'${PROGRAM}' --data '${D}' --mute & pid=$!; \
timeout 30 '${XDOTOOL}' search --sync --name 'Heart Puzzle' > /dev/null || exit 3; sleep 1; \
cp '${D}/UserDefault.xml' '${WORK}/before.xml' || exit 4; \
'${PROGRAM}' --data '${D}' --mute --screenshot-after 3 '${WORK}/second.png' --quit > '${WORK}/second.log' 2>&1 || exit 5; \
kill $pid; wait $pid; cmp '${D}/UserDefault.xml' '${WORK}/before.xml' || exit 6")
  file(READ ${WORK}/second.log log)
  if(NOT log MATCHES "in use by another running game; this run saves nothing")
    message(FATAL_ERROR "the second window does not say the folder is in use:\n${log}")
  endif()
  expect_board_over_menu(${WORK}/second.png)
elseif(CASE STREQUAL "keys")
  # Without a data folder of its own (a file in its place), F12 says it cannot
  # save and writes nothing, not even into the current folder; F11 twice with
  # no window manager gives the window back its size, filled to every edge.
  file(WRITE ${WORK}/a-file "")
  file(MAKE_DIRECTORY ${WORK}/cwd)
  run_window("cd '${WORK}/cwd' && '${PROGRAM}' --data '${WORK}/a-file' --mute --screenshot-after 5 '${WORK}/keys.png' \
--quit > '${WORK}/keys.log' 2>&1 & pid=$!; \
w=$(timeout 30 '${XDOTOOL}' search --sync --name 'Heart Puzzle' | head -n 1); [ -n \"$w\" ] || exit 3; sleep 2; \
'${XDOTOOL}' key --window $w F12; '${XDOTOOL}' key --window $w F11; sleep 1; '${XDOTOOL}' key --window $w F11; \
wait $pid")
  file(READ ${WORK}/keys.log log)
  file(GLOB written ${WORK}/cwd/*)
  if(NOT log MATCHES "no data folder to save a screenshot into" OR written)
    message(FATAL_ERROR "F12 without a data folder: files ${written}\n${log}")
  endif()
  png_facts(${WORK}/keys.png facts)
  png_facts(${WORK}/keys.png edges --edges)
  if(NOT facts MATCHES "^1340;640;" OR NOT edges STREQUAL "1340;1340;640;640")
    message(FATAL_ERROR "after F11 twice: size and colours ${facts}, non-black edge pixels ${edges}")
  endif()
elseif(CASE STREQUAL "sizes")
  foreach(size 1600x900 2400x1080)
    run_window("'${PROGRAM}' --data '${WORK}/data' --mute --size ${size} --screenshot-after 2 '${WORK}/${size}.png' --quit")
    png_facts(${WORK}/${size}.png facts)
    list(GET facts 0 w)
    list(GET facts 1 h)
    if(NOT "${w}x${h}" STREQUAL "${size}")
      message(FATAL_ERROR "the window is ${w}x${h}, asked for ${size}")
    endif()
    png_facts(${WORK}/${size}.png edges --edges)
    set(lengths ${w} ${w} ${h} ${h})
    foreach(count length IN ZIP_LISTS edges lengths)
      math(EXPR half "${length} / 2")
      if(count LESS half)
        message(FATAL_ERROR "${size}: a black bar at an edge (non-black pixels of top, bottom, left, right: ${edges})")
      endif()
    endforeach()
  endforeach()
elseif(CASE STREQUAL "resize")
  run_window("'${PROGRAM}' --data '${WORK}/data' --mute --screenshot-after 4 '${WORK}/resized.png' --quit & pid=$!; \
timeout 30 '${XDOTOOL}' search --sync --name 'Heart Puzzle' > '${WORK}/window' || exit 3; sleep 1; \
'${XDOTOOL}' windowsize $(head -n 1 '${WORK}/window') 2400 1080 || exit 4; wait $pid")
  png_facts(${WORK}/resized.png facts)
  png_facts(${WORK}/resized.png edges --edges)
  if(NOT facts MATCHES "^2400;1080;" OR NOT edges STREQUAL "2400;2400;1080;1080")
    message(FATAL_ERROR "resized window: size and colours ${facts}, non-black edge pixels ${edges}")
  endif()
elseif(CASE STREQUAL "notice")
  run_window("sh '${CMAKE_CURRENT_LIST_DIR}/desktop_notice.sh' '${PROGRAM}' '${XDOTOOL}' '${WORK}'")
  # The level's lower left: as it was once both dialogs are closed, darkened
  # while they show.
  foreach(shot level notice closed)
    png_facts(${WORK}/${shot}.png ${shot} 60 600)
    list(GET ${shot} 0 r)
    list(GET ${shot} 1 g)
    list(GET ${shot} 2 b)
    math(EXPR ${shot}_sum "${r} + ${g} + ${b}")
  endforeach()
  math(EXPR dark "${level_sum} / 2")
  math(EXPR near "${level_sum} * 8 / 10")
  if(level_sum LESS 150 OR notice_sum GREATER dark)
    message(FATAL_ERROR "no darkened level behind the notice: level ${level}, with the notice ${notice}")
  endif()
  if(closed_sum LESS near)
    message(FATAL_ERROR "the notice or the dialog did not close: level ${level}, after OK, Enter and back ${closed}")
  endif()
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()
