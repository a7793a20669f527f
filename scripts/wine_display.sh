# Sourced by the scripts that show Wine programs on a virtual X display with
# openbox: waiting for an effect, the window with the keys, the display and
# the window manager, and the end of it all (set as the exit trap). The caller
# sets `wine` and WINEPREFIX first, `start` ($SECONDS when it began) and
# `limit` (seconds), and defines `fail MESSAGE`; `work` is a scratch folder.

export WINEDEBUG=-all
# No Mono or Gecko installer asking questions when a prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml="
work=$(mktemp -d)
xvfb_pid= wm_pid= editor_pid=
# Ends what the script started: the program (editor_pid), the Wine prefix's
# server, openbox, the display, and the scratch folder.
end_session() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
  "$(dirname "$wine")/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap end_session EXIT

# wait_for DESCRIPTION COMMAND...: polls until COMMAND succeeds, within the limit.
wait_for() {
  local what=$1; shift
  until "$@" >/dev/null 2>&1; do
    (( SECONDS - start < limit )) ||
      fail "timed out waiting for $what (active window: $(xdotool getactivewindow getwindowname 2>&1))"
    sleep 0.1
  done
  echo "  $what ($((SECONDS - start)) s)"
}
# act_until DESCRIPTION ACTION COMMAND...: runs the command line ACTION (keys
# that give the same result each time) until COMMAND succeeds, again each 5 s
# without effect (a key may reach a window or dialog still being set up, which
# drops it), within the limit.
act_until() {
  local what=$1 action=$2; shift 2
  local acted=-5
  until "$@" >/dev/null 2>&1; do
    (( SECONDS - start < limit )) ||
      fail "timed out waiting for $what (active window: $(xdotool getactivewindow getwindowname 2>&1))"
    if (( SECONDS - acted >= 5 )); then
      $action
      acted=$SECONDS
    fi
    sleep 0.1
  done
  echo "  $what ($((SECONDS - start)) s)"
}
# press_until DESCRIPTION KEY COMMAND...: presses KEY the same way.
press_until() {
  local what=$1 key=$2; shift 2
  act_until "$what" "xdotool key $key" "$@"
}
# Keys go to the window that has the focus: each typing waits for it.
active() { local name; name=$(xdotool getactivewindow getwindowname) && [[ $name =~ $1 ]]; }

# start_display WIDTHxHEIGHT: Xvfb on the first free number (xvfb_pid, DISPLAY),
# then openbox (wm_pid).
start_display() {
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_for "X display" test -s "$work/display"
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  wait_for "window manager" xdotool get_desktop
}
