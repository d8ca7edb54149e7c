# shellcheck shell=bash
# Sourced by ./run and scripts/run-web.sh: on a machine with no display they say so, and show
# what they would have shown as a screenshot instead.

# shellcheck source=scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# True where a desktop session's display is at hand, X or Wayland.
has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

# screenshot_instead WHAT HOW HOW_SHOWN: says that WHAT cannot be shown here, how to use it (HOW)
# and how it is shown instead (HOW_SHOWN). Makes the folder $work for the screenshot's helpers;
# on exit the processes added to $pids end, newest first, and the folder goes.
screenshot_instead() {
    echo "There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so $1. To use it," \
        "$2. Showing what it looks like instead: $3..." | fold -s -w 96 | sed 's/ *$//'
    work=$(mktemp -d)
    pids=()
    trap 'stop_newest_first "${pids[@]}"; rm -rf "$work"' EXIT
}
