# Sourced by the scripts that need an X server of their own:
#   . scripts/display.sh; start_private_display [SCREEN]; ...; stop_private_display
# Xvfb chooses a free display number itself and writes it to the descriptor
# given with -displayfd only once it accepts connections, so there is neither
# a race for a number nor a wait by polling.
PRIVATE_DISPLAY_PID=

start_private_display() {  # exports DISPLAY; SCREEN defaults to 1024x768x24
  local fifo number=
  fifo=$(mktemp -u /tmp/tavro-display-XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  PRIVATE_DISPLAY_PID=$!
  read -r number < "$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

stop_private_display() {
  [ -n "$PRIVATE_DISPLAY_PID" ] || return 0
  kill "$PRIVATE_DISPLAY_PID" 2>/dev/null || true
  wait "$PRIVATE_DISPLAY_PID" 2>/dev/null || true
  PRIVATE_DISPLAY_PID=
}
