#!/usr/bin/env bash
# The Windows panel under Wine driven by a real pointer: xdotool moves the X pointer over orvane.exe's
# window and clicks, as an operator's mouse would. It presses 一键登录, unticks row 2 by its tick box,
# picks "F1到F7" in 组合框10, presses 键2 and, once the key loops ran, 全部停止. The panel's plan
# only waits and says where its controls lie ("place"); the pointer does everything else.
#
#   pointer_test.sh SESSION BIN     SESSION: the Wine session (wine_session.sh); BIN: the Windows
#                                   build's programs (orvane.exe, dm.dll, the simulated client)
set -euo pipefail
session=$1 bin=$2
export DISPLAY=$(cat "$session/display") WINEPREFIX=$session/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
root=$(mktemp -d /tmp/orvane-pointer-XXXXXX)
work="$root/指针 测试"
mkdir -p "$work"
pids=()
cleanup() {
  # The clients the panel's login started name their records after their process ids.
  for record in "$work"/record-*.txt; do
    [[ -e $record ]] || continue
    pid=${record##*/record-}
    pids+=("${pid%.txt}")
  done
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  echo "--- panel output" >&2
  cat "$work/panel.out" >&2 || true
  echo "--- panel errors" >&2
  tail -20 "$work/panel.err" >&2 || true
  exit 1
}
windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

wine "$bin/orvane-simgen.exe" "$(windows_path "$work/pictures")" > /dev/null
printf 'player1=pass1\r\nplayer2=pass2\r\nplayer3=pass3\r\n' > "$work/accounts.txt"
printf 'player1=pass1\nplayer2=pass2\nplayer3=pass3\n' > "$work/sim_accounts.txt"
printf '%s' "$(windows_path "$work/accounts.txt")" > "$work/账密.ini"
printf '%s' "$(windows_path "$bin/zhengtu-launcher.exe")" > "$work/游戏.ini"
wine regsvr32 /s "$(windows_path "$bin/dm.dll")"
export ORVANE_SIM_TEMPLATES=$(windows_path "$work/pictures")
export ORVANE_SIM_ACCOUNTS=$(windows_path "$work/sim_accounts.txt")
export ORVANE_SIM_RECORD=$(windows_path "$work")'\record-{pid}.txt'
export ORVANE_SIM_SCENARIO=$(windows_path "$bin/scenarios/login.scn")
wine "$bin/zhengtu-taskbar.exe" > "$work/taskbar.out" 2>&1 &
pids+=($!)

cat > "$work/plan.txt" <<'PLAN'
place 一键登录
place 组合框10
place 组合框10 7
place 键2
place 全部停止
wait rows all status 游戏已登录 400
place 超级列表框1 2
wait rows 1,3 status 开始运行1 120
sleep 10
wait rows 1,3 status 停止 60
wait threads 60
rows
PLAN
(cd "$work" && exec wine "$bin/orvane.exe" --folder "$(windows_path "$work/pictures")" --time-scale 0.1 \
  --run "$(windows_path "$work/plan.txt")" > "$work/panel.out" 2> "$work/panel.err") &
panel=$!
pids+=($panel)

# Waits (at most $2 seconds) until the panel has printed a line starting with $1.
await() {
  local i
  for ((i = 0; i < $2 * 10; ++i)); do
    grep -q "^$1" "$work/panel.out" 2> /dev/null && return 0
    kill -0 "$panel" 2> /dev/null || fail "the panel ended before \"$1\""
    sleep 0.1
  done
  fail "no \"$1\" within $2 s"
}
window=
# A press of the left button in the middle of where the panel says NAME [N] lies. The panel is
# raised first, as an operator brings it forward: the login leaves the game windows over it.
click() {
  local where
  where=$(grep -m1 "^place $*: " "$work/panel.out" | tr -d '\r') || fail "no place for $*"
  read -r x y w h <<< "${where##*: }"
  [[ $1 == 组合框10 && $# == 2 ]] || xdotool windowraise "$window"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) sleep 0.2 click 1 sleep 0.5
}

await "plan:6: wait rows all" 120
window=$(xdotool search --sync --name '^OrvaneV1\.0$' | head -1)
[[ -n $window ]] || fail "no window OrvaneV1.0"
click 一键登录
await "place 超级列表框1 2: " 400
click 超级列表框1 2
click 组合框10
click 组合框10 7
click 键2
await "plan:10: wait rows 1,3 status 停止" 120
click 全部停止
for _ in $(seq 600); do kill -0 "$panel" 2> /dev/null || break; sleep 0.1; done
code=0
wait "$panel" || code=$?
[[ $code -eq 0 ]] || fail "the panel ended with $code"

output=$(tr -d '\r' < "$work/panel.out")
for row in "row 1 player1: 停止" "row 2 player2: 游戏已登录" "row 3 player3: 停止"; do
  grep -qx "$row" <<< "$output" || fail "no \"$row\""
done
# The clients of rows 1 and 3 got the key loop; row 2's got none of it.
record() { grep -l -x "login player$1 accepted" "$work"/record-*.txt; }
for slot in 1 3; do
  grep -qx 'key F7' "$(record $slot)" || fail "no F7 in the client of row $slot"
done
if grep -q '^key F' "$(record 2)"; then fail "keys in the client of row 2"; fi
echo "the pointer logged three rows in, picked F1到F7, unticked row 2, ran 键2 on rows 1 and 3 and stopped them"
