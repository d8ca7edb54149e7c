#!/usr/bin/env bash
# Builds the Debian package from a built tree with cpack, checks it with lintian, installs it with
# apt as a user would, uses both installed programs (the window on a private X server), sees the
# system learn the documents' file type, then removes the package again.
# Usage: debian_package_test.sh BUILD_DIR VERSION
# Needs root, and skips (exit 77) when not root or when a quillmark package is already installed,
# which it must not replace or remove.
set -euo pipefail

build=$(realpath "$1")
version=$2
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"
require_tools cpack dpkg dpkg-deb dpkg-shlibdeps lintian apt-get Xvfb xdotool xprop

skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root (CI runs as root)"
installed() { dpkg-query -W -f='${Status}' quillmark 2>/dev/null | grep -q 'install ok installed'; }
! installed || skip "a quillmark package is installed already; this test would replace it"

architecture=$(dpkg --print-architecture)
step "cpack builds quillmark_${version}_${architecture}.deb with computed dependencies"
# Into a folder of the test's own, so that the package in the build folder is left alone; apt
# reads it there as its own unprivileged user.
chmod 0755 "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
package=$work/cpack/quillmark_${version}_${architecture}.deb
[ -f "$package" ] || fail "cpack did not build $(basename "$package"): $(cat "$work/cpack.log")"
field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = quillmark ] && [ "$(field Version)" = "$version" ] &&
    [ "$(field Architecture)" = "$architecture" ] ||
    fail "wrong package name, version or architecture"
[ -n "$(field Maintainer)" ] && [ -n "$(field Section)" ] && [ -n "$(field Description)" ] ||
    fail "the package lacks a maintainer, section or description"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    field Depends | grep -q "\b$library (>=" || fail "Depends lacks $library: $(field Depends)"
done
# The libraries with which the program tries the display before Qt does.
for library in libxcb1 libwayland-client0; do
    field Depends | tr ',' '\n' | grep -q "^ *$library\b" ||
        fail "Depends lacks $library: $(field Depends)"
done
# Without Qt's Wayland plugin a Wayland-only session cannot show the window.
field Recommends | tr ',' '\n' | grep -qx ' *qt6-wayland' ||
    fail "Recommends lacks qt6-wayland: $(field Recommends)"
dpkg-deb -c "$package" | awk '$1 !~ /^d/ {sub(/^\.\/usr\//, "", $6); print $6}' |
    LC_ALL=C sort >"$work/packaged"
LC_ALL=C sort "$here/installed-files.txt" | diff -u - "$work/packaged" ||
    fail "the package holds other files than the install"

# The system's MIME and desktop databases are rebuilt by the triggers of the packages that own them;
# a package that ran their tools itself would run them once more for nothing.
dpkg-deb -e "$package" "$work/control"
if grep -lr 'update-mime-database\|update-desktop-database' "$work/control"; then
    fail "the package's scripts above rebuild the databases that dpkg's triggers rebuild"
fi

step "lintian finds no error and no warning in it"
# --fail-on none: a failing status then means lintian itself could not run.
lintian --fail-on none "$package" >"$work/lintian.log" 2>&1 ||
    fail "lintian failed: $(cat "$work/lintian.log")"
if grep -E '^[EW]: ' "$work/lintian.log"; then
    fail "lintian reports the errors and warnings above"
fi

# What the system's database says of the other Pocket Word format, which the package leaves be.
other_format() {
    grep -v 'xml:lang' /usr/share/mime/application/x-pocket-word.xml
    grep ':application/x-pocket-word:' /usr/share/mime/globs2
}
other_format_before=$(other_format) || fail "the system's database has no Pocket Word type"

step "apt-get installs it"
remove_package() {
    if installed; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge quillmark >/dev/null 2>&1
    fi
}
cleanup_hooks+=(remove_package)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package" \
    >"$work/apt.log" 2>&1 || fail "apt-get install failed: $(cat "$work/apt.log")"
installed || fail "the package is not installed after apt-get install"
man -w quillmark-convert >/dev/null || fail "man cannot find quillmark-convert"
# The package adds a type of its own; the system's other Pocket Word format keeps its own type,
# description and extension.
type=application/x-pocket-pc-word
knows_documents() { grep -q ":$type:\*\.pwd\$" /usr/share/mime/globs2; }
knows_documents || fail "dpkg's trigger did not add *.pwd to the system's MIME database"
[ "$(other_format)" = "$other_format_before" ] ||
    fail "the package changed the other Pocket Word format: $(other_format)"

step "the installed quillmark-convert converts a document"
printf '{\\pwd\\ansi installed \x00\xff}' >"$work/memo.pwd"
(cd "$work" && /usr/bin/quillmark-convert memo.pwd) || fail "quillmark-convert failed"
printf '{\\rtf\\ansi installed \x00\xff}' | cmp - "$work/memo.pwd.rtf" ||
    fail "the installed converter wrote the wrong bytes"

step "the installed quillmark shows its window, named for its desktop entry"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 0700 "$XDG_RUNTIME_DIR"
mkdir "$HOME"
start_xvfb
/usr/bin/quillmark 2>"$work/program.log" &
program=$!
pids+=("$program")
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quillmark$' | head -n1) ||
    fail "the installed program showed no window: $(cat "$work/program.log")"
entry=$(echo /usr/share/applications/*Quillmark.desktop)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$window" WM_CLASS | grep -q "\"$wm_class\"\$" ||
    fail "WM_CLASS $(xprop -id "$window" WM_CLASS) does not match StartupWMClass $wm_class"
# The toolkit may set the icons just after the window is mapped.
has_large_icon() { xprop -id "$window" _NET_WM_ICON | grep -q "Icon (64 x 64)"; }
wait_for 10 has_large_icon || fail "the window has no 64×64 icon"
kill -TERM "$program"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with $status on SIGTERM"

step "apt-get removes it again"
remove_package
! installed && [ ! -e /usr/bin/quillmark ] && [ ! -e "$entry" ] ||
    fail "the package's files outlive its removal"
! knows_documents || fail "*.pwd outlives the package in the system's MIME database"
[ "$(other_format)" = "$other_format_before" ] ||
    fail "the other Pocket Word format is not as it was: $(other_format)"
echo "Debian package: all checks passed"
