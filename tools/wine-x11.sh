# Shared by tools/run and tools/typing-check (sourced, not run): the tree's Wine prefix that draws
# through X11 (build/win64/wineprefix-x11; the test prefix uses the null driver), whether Wine leaves
# the windows to a window manager, and the compositing manager of a virtual X server.
# The caller sets root (the repository) and WINEPREFIX; messages name the calling tool.
build="$root/build/win64"
export QUILLNOTE_WINE_DISPLAY=1  # wine-run keeps DISPLAY
tool_name="${0##*/}"

# Makes the X11 prefix once (wine-run makes only null-driver prefixes), under whatever display is set.
# Wine draws the windows' frames and title bars itself: a bare X server has no window manager to do it.
prepare_prefix() {
  if [[ ! -f "$WINEPREFIX/.quillnote-x11-ready" ]]; then
    echo "$tool_name: making the Wine prefix $WINEPREFIX (once, about 20 s)"
    mkdir -p "$WINEPREFIX"
    command -v wine >/dev/null || { echo "$tool_name: no 'wine' command on this machine (tools/setup installs it)" >&2; exit 1; }
    WINEDEBUG=-all wineboot -i >/dev/null 2>&1 || { echo "$tool_name: making the Wine prefix $WINEPREFIX failed (wineboot -i)" >&2; exit 1; }
    WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    wineserver -w || true
    touch "$WINEPREFIX/.quillnote-ready" "$WINEPREFIX/.quillnote-x11-ready"
  fi
}

# Whether Wine leaves the windows to a window manager (Y, Wine's default) or places them itself (N).
# Xvfb has no window manager: there a managed window that maximises asks for a size nobody grants,
# and Wine, seeing the old size come back, restores the window at once. A real display keeps Y.
window_manager() {
  local mark="$WINEPREFIX/.quillnote-x11-managed"
  [[ -f "$mark" && "$(cat "$mark")" == "$1" ]] && return 0
  WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$1" /f >/dev/null 2>&1
  wineserver -w || true
  echo "$1" >"$mark"
}

# The virtual display runs a compositing manager, as Windows always composes: without one, X shows a
# translucent window (the shadow round each skinned window) with its colours but without its alpha.
compositor=""
start_compositor() {
  if ! command -v xcompmgr >/dev/null; then
    echo "$tool_name: no xcompmgr (tools/setup installs it): shadows and other translucent windows show opaque" >&2
    return
  fi
  xcompmgr >/dev/null 2>&1 &
  compositor=$!
  sleep 0.5
}
stop_compositor() {
  [[ -n "$compositor" ]] && kill "$compositor" 2>/dev/null || true
  compositor=""
}

# Waits until an X window of that title shows, while the program of process pid runs: 0 when it came,
# 1 (with a message naming log) when the program ended first or after seconds.
wait_for_window() {
  local title="$1" pid="$2" seconds="$3" log="$4" waited=0
  until xwininfo -root -tree 2>/dev/null | grep -q "\"$title\""; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$tool_name: the program ended before its window appeared (log: $log)" >&2
      return 1
    fi
    if ((waited >= seconds * 2)); then
      echo "$tool_name: no window \"$title\" after $seconds s (log: $log)" >&2
      return 1
    fi
    sleep 0.5
    waited=$((waited + 1))
  done
}
