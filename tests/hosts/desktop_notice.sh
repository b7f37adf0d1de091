#!/bin/sh
# Plays the window as a player would, on a virtual display: the one
# walkthrough spent on tag 1, then tag 2's walkthrough dialog with none left
# shows the notice over it. Saves three screenshots into WORK: level.png (tag 2
# before its dialog), notice.png (the notice over the dialog) and closed.png
# (after a tap on the notice's OK, the notice once more answered with Enter,
# and a tap on the dialog's back button).
# usage: desktop_notice.sh PROGRAM XDOTOOL WORK
program=$1 xdotool=$2 work=$3
data=$work/data

"$program" --data "$data" --mute & pid=$!
trap 'kill $pid 2>/dev/null' EXIT
timeout 30 "$xdotool" search --sync --name 'Heart Puzzle' > "$work/window" || exit 3
w=$(head -n 1 "$work/window")

# A click at window pixels X Y (origin top left; the window is 1340x640, one
# pixel a point), then a rest for the screen to answer.
click() {
  "$xdotool" mousemove --window "$w" "$1" "$2" || exit 4
  "$xdotool" click 1 || exit 4
  sleep "$3"
}
# F12, then the newest screenshot moved to WORK/NAME.
shot() {
  rm -f "$data"/screenshot-*.png
  "$xdotool" key --window "$w" F12 || exit 5
  i=0
  while [ $i -lt 20 ] && ! ls "$data"/screenshot-*.png > /dev/null 2>&1; do sleep 0.25; i=$((i + 1)); done
  sleep 0.25
  mv "$(ls -t "$data"/screenshot-*.png | head -n 1)" "$work/$1.png" || exit 6
}

sleep 3
click 670 480 2.5    # play: the level selector
click 670 340 3      # tag 1's cover
click 450 50 1       # the walkthrough button
click 544 442 1      # use: the one walkthrough is spent, the text shows
click 885 165 1      # back to the offer
click 885 165 1      # close the dialog
click 1270 55 1      # pause
click 670 453 3      # the level selector
click 592 238 3      # tag 2's cover
shot level
click 450 50 1       # the walkthrough button
click 544 442 1.5    # use, with none left: the notice
shot notice
click 670 435 1      # the notice's OK
click 544 442 1.5    # use again: the notice again
"$xdotool" key --window "$w" Return || exit 5
sleep 1              # Enter answered it
click 885 165 1.5    # the dialog's back button
shot closed
kill $pid
wait $pid
trap - EXIT
exit 0
