#!/usr/bin/env bash
# Plays the session steer_reload_shop.rec holds, as a hand would, in a real window: run it again to record the
# session anew after a change to how the game plays. Needs an X display (Xvfb will do) and xdotool, neither of which
# the game or its tests need. Usage: tests/app/sessions/steer_reload_shop.sh [GAME_BINARY]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
game=${1:-$root/build/release/src/app/game}
store=$(mktemp -d)/session.db
out=$root/tests/app/sessions/steer_reload_shop.rec
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset SDL_VIDEODRIVER

# Crater Fields, as a later play (its introduction seen), on a fresh store whose stored scene is the shop (at the
# end of the build list), with money to spend there.
"$game" --assets "$root/assets" --save "$store" --scene 2 --set SceneIndex=int:8 --set cameraTarget2=int:1 \
    --set Currency=float:5000 \
    --record "$out" &
pid=$!
sleep 1.5
window=$(xdotool search --name "Oxygen Run" | head -1)

# Steer: a finger held on the joystick zone, dragged round a loop and back, until the tank runs dry.
xdotool mousemove --window "$window" 270 720 mousedown 1
for p in "275 700" "285 680" "300 660" "320 650" "340 655" "350 670" "345 690" "330 700" "300 705" "270 700" \
    "240 690" "220 670" "210 650" "215 630" "230 620" "260 615" "290 620" "310 640" "300 680" "270 710"; do
    set -- $p
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.35
done
for p in "250 720" "230 730" "220 740" "240 750" "270 760" "300 750" "320 730" "310 700" "290 690" "270 700"; do
    set -- $p
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.4
done
sleep 3.5
xdotool mouseup 1

# The empty tank reloads the stored scene: the shop, its suit panel open. Buy oxygen, then speed, then quit.
sleep 4
xdotool mousemove --window "$window" 427 281 click 1
sleep 1.2
xdotool mousemove --window "$window" 427 387 click 1
sleep 1.5
xdotool key --window "$window" Escape
wait "$pid"
rm -rf "$(dirname "$store")"
tail -1 "$out"
