# Sourced by scripts/demo and bench/soak: a headless desktop of simulated game clients for the panel.
#
#   sim_desktop_prepare BIN WORK ROWS   pictures, ROWS accounts for the panel and the clients, the
#                                       panel's settings files (its working folder is WORK), this
#                                       build's component registered for this run (ORVANE_REGISTRY)
#   sim_desktop_xvfb FIRST LAST LOG     starts an Xvfb on the first free display of FIRST..LAST, large
#                                       enough for the launcher and taskbar places; sets DISPLAY and
#                                       SIM_XVFB_PID
#
# Both need xdpyinfo (x11-utils) and Xvfb (xvfb).

sim_desktop_prepare() {
  local bin=$1 work=$2 rows=$3 i
  mkdir -p "$work/pictures"
  "$bin/orvane-simgen" "$work/pictures" > /dev/null
  # The accounts the panel loads, and the ones the simulated clients accept.
  : > "$work/accounts.txt"
  : > "$work/sim_accounts.txt"
  for i in $(seq 1 "$rows"); do
    printf 'player%d=pass%d\r\n' "$i" "$i" >> "$work/accounts.txt"
    printf 'player%d=pass%d\n' "$i" "$i" >> "$work/sim_accounts.txt"
  done
  # The panel's settings files (raw text of 编辑框1 and 编辑框2), read from its working folder.
  printf '%s' "$work/accounts.txt" > "$work/账密.ini"
  printf '%s' "$bin/zhengtu-launcher" > "$work/游戏.ini"
  # The component of this build, registered for this run only: the user's registry names whichever
  # component was built or installed last on this machine.
  export ORVANE_REGISTRY=$work/components
  "$bin/orvane-regsvr" "$bin/dm.dll" -s
  # The clients are started by the launcher the panel starts: they inherit these.
  export ORVANE_SIM_TEMPLATES=$work/pictures ORVANE_SIM_ACCOUNTS=$work/sim_accounts.txt
}

sim_desktop_xvfb() {
  local first=$1 last=$2 log=$3 n
  for n in $(seq "$first" "$last"); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break
  done
  if [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; then
    echo "no free display in :$first..:$last" >&2
    return 1
  fi
  # The default desktop places (launcher, password window, taskbar) lie within 1920x1080.
  Xvfb ":$n" -screen 0 1920x1080x24 +extension Composite -nolisten tcp > "$log" 2>&1 < /dev/null &
  SIM_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    xdpyinfo > /dev/null 2>&1 < /dev/null && return 0
    sleep 0.1
  done
  echo "Xvfb on :$n did not start (see $log)" >&2
  return 1
}
