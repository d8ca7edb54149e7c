#!/usr/bin/env bash
# Installs Quillmark with its Windows installer under Wine, silently, the way an administrator
# deploys it, and checks what a Windows user gets: the files under Program Files, the Start-menu
# shortcut, the entry in Apps & features, Quillmark under Open with for Pocket PC Word documents
# and a converter that works where it was installed. Then uninstalls it and checks that all of
# that is gone, and that a file of the user's and another program's claim on the documents are
# not. Last, a document opened through the shell starts the installed window program with it.
# The silent installer shows no window; the window program gets a private X server and a prefix
# of its own, BUILD_DIR/wine-prefix-shell, kept for the next run.
# Usage: windows_installer_test.sh BUILD_DIR VERSION RUN_COMMAND_LINE.exe HOLD_FILE.exe
#                                   HANDOVER_PROBE.exe
#   WINEPREFIX  a prefix with a running wineserver (the tests' wine fixture)
set -euo pipefail

build=$(realpath "$1")
version=$2
run_command_line=$(realpath "$3")
hold_file=$(realpath "$4")
handover_probe=$(realpath "$5")
here=$(dirname "$0")
source_dir=$(realpath "$here/../..")
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"
strings=x86_64-w64-mingw32-strings
require_tools wine wineserver "$strings" Xvfb openbox xdotool wmctrl
: "${WINEPREFIX:?set WINEPREFIX, or run through ctest, whose test sets it}"
# Wine would otherwise copy the Start-menu shortcut into the Linux desktop's menu, outside the
# prefix.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
wine_run=$source_dir/scripts/wine-run.sh

setup=$build/quillmark-$version-setup.exe
# The files the installer was made from: the zip's (which its own test checks), stripped as there.
packed=$build/packaging/windows/installer-files
folder_windows='C:\Program Files\Quillmark'
folder=$WINEPREFIX/drive_c/Program\ Files/Quillmark
shortcut=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Quillmark.lnk
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmark'
classes='HKLM\Software\Classes'
progid=Quillmark.PocketWordDocument
extension_key="$classes\\.pwd"
application_key="$classes\\Applications\\Quillmark.exe"

# Leaves the prefix as if Quillmark had never been installed, whatever state a failed or
# interrupted run left it in.
remove_any_installation() {
    rm -rf "$folder" "$shortcut"
    local added
    for added in "$key" "$classes\\$progid" "$extension_key" "$application_key"; do
        "$wine_run" reg delete "$added" /reg:64 /f >/dev/null 2>&1 || true
    done
}

has_uninstall_entry() { "$wine_run" reg query "$key" /reg:64 >"$work/key.txt" 2>&1; }
# values KEY: the key's own values in the 64-bit registry, "NAME|TYPE|DATA" a line, sorted, the
# default value as "(Default)"; nothing when the key is not there.
values() {
    { "$wine_run" reg query "$1" /reg:64 2>/dev/null || true; } | tr -d '\r' |
        sed -n 's/^    \(.*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1|\2|\3/p;
                s/^    \(.*\)    \(REG_[A-Z_]*\)$/\1|\2|/p' | LC_ALL=C sort
}
has_key() { "$wine_run" reg query "$1" /reg:64 >/dev/null 2>&1; }
# expect_values KEY WHAT: the key holds exactly the values on standard input.
expect_values() {
    LC_ALL=C sort >"$work/expected-values"
    values "$1" >"$work/values"
    diff -u "$work/expected-values" "$work/values" || fail "$2: $1 holds other values than these"
}

# The uninstall entry's quiet command, as a deployment tool runs it: in place, its exit code its
# own, and only once the work is done.
quiet_command="\"$folder_windows\\Uninstall.exe\" /S _?=$folder_windows"
# quiet_uninstall: runs it and sets status to its exit code.
quiet_uninstall() {
    status=0
    "$wine_run" "$run_command_line" "$quiet_command" >"$work/uninstall.log" 2>&1 || status=$?
}
# Run in place, the uninstaller cannot delete its own file: a command it starts deletes it, and the
# folder, right after it ends.
uninstaller_gone() {
    [ ! -e "$folder/Uninstall.exe" ] && { [ ! -d "$folder" ] || [ -n "$(ls -A "$folder")" ]; }
}
uninstall() {
    quiet_uninstall
    [ "$status" -eq 0 ] || fail "the quiet uninstall ended with $status: $(cat "$work/uninstall.log")"
    ! has_uninstall_entry || fail "the quiet uninstall returned 0 with the uninstall entry still there"
    wait_for 30 uninstaller_gone || fail "Uninstall.exe was still there 30 s after the uninstall"
}

install() {
    "$wine_run" "$setup" /S >"$work/setup.log" 2>&1 ||
        fail "setup.exe /S failed: $(cat "$work/setup.log")"
}

# Every build of the tree makes the installer.
[ -f "$setup" ] || fail "no $setup: build the tree first"
remove_any_installation
cleanup_hooks+=(remove_any_installation)

step "setup.exe /S installs both programs, README.md, LICENSE.txt and the uninstaller"
install
(cd "$folder" && LC_ALL=C ls -A) >"$work/installed"
# Every file packed, so that one added to the zip cannot be left out of the installer's list.
(cd "$packed" && ls -A && echo Uninstall.exe) | LC_ALL=C sort >"$work/expected"
grep -qx Quillmark.exe "$work/expected" || fail "nothing packed in $packed"
diff -u "$work/expected" "$work/installed" || fail "$folder_windows holds other files than these"
while read -r file; do
    [ "$file" = Uninstall.exe ] || cmp -s "$packed/$file" "$folder/$file" ||
        fail "the installed $file is not the packed one"
done <"$work/expected"

step "another folder given with /D= is refused, and nothing is installed there"
uninstall
elsewhere=$WINEPREFIX/drive_c/Quillmark
rm -rf "$elsewhere"
status=0
"$wine_run" "$setup" /S '/D=C:\Quillmark' >"$work/elsewhere.log" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "setup.exe /S /D=C:\\Quillmark ended with $status, not 2"
[ ! -e "$elsewhere" ] || fail "the installer wrote to C:\\Quillmark"
[ ! -e "$folder" ] || fail "the refused installer installed under Program Files"
has_uninstall_entry && fail "the refused installer left an uninstall entry"
install

step "the all-users Start menu has a Quillmark shortcut to the installed Quillmark.exe, its icon"
[ -f "$shortcut" ] || fail "no shortcut at $shortcut"
program=$folder_windows\\Quillmark.exe
# The target's path is kept in the system's code page, the icon's location in UTF-16 after its
# length.
"$strings" -a "$shortcut" >"$work/shortcut.txt"
grep -qxF "$program" "$work/shortcut.txt" || fail "the shortcut does not lead to $program"
"$strings" -a -el "$shortcut" >"$work/shortcut-utf16.txt"
grep -qF "$program" "$work/shortcut-utf16.txt" || fail "the shortcut does not take $program's icon"

step "the uninstall entry in the 64-bit registry has every value Apps & features reads"
has_uninstall_entry || fail "no uninstall entry: $(cat "$work/key.txt")"
# Lines of "    NAME    TYPE    VALUE"; the size is the installed folder's, in whole KiB.
tr -d '\r' <"$work/key.txt" | sed -n 's/^    \([A-Za-z]*\)    \(REG_[A-Z]*\)    /\1 \2 /p' |
    LC_ALL=C sort >"$work/values"
size_kib=$(($(cat "$folder"/* | wc -c) / 1024))
LC_ALL=C sort >"$work/expected" <<EOF
DisplayName REG_SZ Quillmark
DisplayVersion REG_SZ $version
Publisher REG_SZ Quillmark developers
DisplayIcon REG_SZ $folder_windows\\Quillmark.exe,0
InstallLocation REG_SZ $folder_windows
UninstallString REG_SZ "$folder_windows\\Uninstall.exe" _?=$folder_windows
QuietUninstallString REG_SZ "$folder_windows\\Uninstall.exe" /S _?=$folder_windows
EstimatedSize REG_DWORD $(printf '0x%x' "$size_kib")
NoModify REG_DWORD 0x1
NoRepair REG_DWORD 0x1
EOF
diff -u "$work/expected" "$work/values" || fail "the uninstall entry differs as shown"

step "Pocket PC Word documents open with the installed Quillmark.exe, under a type of their own"
command="\"$folder_windows\\Quillmark.exe\" \"%1\""
expect_values "$classes\\$progid" "the file type's name" <<EOF
(Default)|REG_SZ|Pocket PC Word document
EOF
expect_values "$classes\\$progid\\DefaultIcon" "the file type's icon" <<EOF
(Default)|REG_SZ|$folder_windows\\Quillmark.exe,-2
EOF
expect_values "$classes\\$progid\\shell\\open\\command" "the file type's command" <<EOF
(Default)|REG_SZ|$command
EOF
# A selection goes to one window, which takes any number of documents.
for verb in "$classes\\$progid\\shell\\open" "$application_key\\shell\\open"; do
    expect_values "$verb" "the verb's selection model" <<EOF
MultiSelectModel|REG_SZ|Player
EOF
done
# No other program had claimed the extension: Quillmark opens it on a double-click.
expect_values "$extension_key" "the extension" <<EOF
(Default)|REG_SZ|$progid
EOF
expect_values "$extension_key\\OpenWithProgids" "Open with" <<EOF
$progid|REG_NONE|
EOF
expect_values "$application_key" "the program's entry" <<EOF
FriendlyAppName|REG_SZ|Quillmark
EOF
expect_values "$application_key\\SupportedTypes" "the types the program opens" <<EOF
.pwd|REG_SZ|
EOF
expect_values "$application_key\\shell\\open\\command" "the program's command" <<EOF
(Default)|REG_SZ|$command
EOF

step "the installed quillmark-convert.exe converts a document byte for byte"
mkdir "$work/documents"
printf '{\\pwd1 Caf\xc3\xa9\r\n\0\xff}' >"$work/documents/memo.pwd"
printf '{\\rtf1 Caf\xc3\xa9\r\n\0\xff}' >"$work/expected.rtf"
(cd "$work/documents" && "$wine_run" "$folder_windows\\quillmark-convert.exe" memo.pwd) \
    >"$work/convert.log" 2>&1 || fail "the conversion failed: $(cat "$work/convert.log")"
cmp "$work/expected.rtf" "$work/documents/memo.pwd.rtf" || fail "the output is not the RTF expected"

# -- The installed window program starts: for the window's own tests to add, once Quillmark.exe
# -- is the window program, driving "$folder_windows\Quillmark.exe" on a private X server.

step "Uninstall.exe /S removes the files, the folder, the shortcut, the uninstall entry, the type"
uninstall
[ ! -e "$folder" ] || fail "$folder_windows is still there, with: $(ls -A "$folder")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
for added in "$classes\\$progid" "$extension_key" "$application_key"; do
    ! has_key "$added" || fail "$added is still there: $(values "$added")"
done

step "another program's claim on the documents is kept by the installer and by the uninstaller"
"$wine_run" reg add "$extension_key" /ve /d OtherApp.Document /reg:64 /f >/dev/null &&
    "$wine_run" reg add "$extension_key\\OpenWithProgids" /v OtherApp.Document /d "" \
        /reg:64 /f >/dev/null || fail "could not register the other program's type"
install
expect_values "$extension_key" "installed beside another program" <<EOF
(Default)|REG_SZ|OtherApp.Document
EOF
expect_values "$extension_key\\OpenWithProgids" "installed beside another program" <<EOF
OtherApp.Document|REG_SZ|
$progid|REG_NONE|
EOF
has_key "$classes\\$progid" || fail "no file type installed beside another program's"
uninstall
expect_values "$extension_key" "uninstalled beside another program" <<EOF
(Default)|REG_SZ|OtherApp.Document
EOF
expect_values "$extension_key\\OpenWithProgids" "uninstalled beside another program" <<EOF
OtherApp.Document|REG_SZ|
EOF
for added in "$classes\\$progid" "$application_key"; do
    ! has_key "$added" || fail "$added is still there: $(values "$added")"
done
"$wine_run" reg delete "$extension_key" /reg:64 /f >/dev/null

step "a file of the user's in the program's folder is left, with its folder, by the uninstaller"
install
echo "my notes" >"$folder/notes.txt"
uninstall
[ -d "$folder" ] || fail "the uninstaller removed the folder, and the user's file with it"
(cd "$folder" && ls -A) >"$work/left"
echo notes.txt | diff -u - "$work/left" || fail "the uninstaller left other files than notes.txt"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
step "a document opened through the shell starts the installed Quillmark.exe, which converts it"
# Wine's shell follows the extension's default alone, not Open with's list: this is a system on
# which no other program has claimed the documents. The window needs a display, which a prefix
# takes when its server starts.
remove_any_installation
private_session_folders
start_xvfb
start_window_manager
WINEPREFIX=$build/wine-prefix-shell
HOME=$WINEPREFIX/home
mkdir -p "$HOME"
folder=$WINEPREFIX/drive_c/Program\ Files/Quillmark
shortcut=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Quillmark.lnk
"$source_dir/scripts/wine-prefix.sh" start "$WINEPREFIX" || fail "the shell's prefix did not start"
stop_shell_prefix() { "$source_dir/scripts/wine-prefix.sh" stop "$WINEPREFIX"; }
cleanup_hooks+=(stop_shell_prefix)
install
documents="$work/my documents"
mkdir "$documents"
printf '{\\pwd\\ansi opened\r\n\0\377}' >"$documents/x.pwd"
printf '{\\rtf\\ansi opened\r\n\0\377}' >"$work/opened.rtf"
"$wine_run" start /unix "$documents/x.pwd" >"$work/start.log" 2>&1 ||
    fail "start could not open x.pwd: $(cat "$work/start.log")"
# A process Wine starts carries the arguments of its Windows command line: the program and the
# document, whole, as the Windows path of the file opened.
# Wine shows the Linux file system as drive Z:.
document_windows=Z:${documents//\//\\}\\x.pwd
# Wine pads them with NULs.
arguments() { tr '\0' '|' 2>/dev/null <"/proc/$1/cmdline" | sed 's/|*$//'; }
started_with_document() {
    local process expected="$folder_windows\\Quillmark.exe|$document_windows"
    for process in /proc/[0-9]*; do
        if [ "$(arguments "${process#/proc/}")" = "$expected" ]; then
            quillmark_pid=${process#/proc/}
            return 0
        fi
    done
    return 1
}
wait_for 30 started_with_document ||
    fail "no Quillmark.exe was started with x.pwd: $(for process in /proc/[0-9]*; do
        arguments "${process#/proc/}" | grep -F Quillmark.exe; done)"
started_as=$(arguments "$quillmark_pid")
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillmark$' | head -n1) ||
    fail "Quillmark.exe, started as '$started_as', showed no window"
converted() { cmp -s "$work/opened.rtf" "$documents/x.pwd.rtf"; }
status=0
wait_for 30 converted || status=$?
wmctrl -i -c "$window"
wait_for 30 ended "$quillmark_pid" || fail "Quillmark.exe did not end when its window was closed"
[ "$status" -eq 0 ] || fail "Quillmark.exe, started as '$started_as', wrote no x.pwd.rtf in 30 s"

# Everything the installation consists of, a line each: its files with their contents' sums, the
# shortcut, the uninstall entry and the file type.
installation_state() {
    local file added
    if [ -d "$folder" ]; then
        for file in "$folder"/*; do
            echo "file ${file##*/} $(md5sum <"$file")"
        done
    fi
    [ ! -e "$shortcut" ] || echo "shortcut"
    for added in "$key" "$classes\\$progid" "$classes\\$progid\\shell\\open\\command" "$extension_key" \
        "$application_key"; do
        values "$added" | sed "s|^|$added |"
    done
}
# What is left for Windows to do at the next restart, as wineboot -r would do it.
pending_at_restart() {
    { "$wine_run" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
        /v PendingFileRenameOperations /reg:64 2>/dev/null || true; } | tr -d '\r' | grep -i quillmark
}
expect_state() {
    installation_state >"$work/state"
    diff -u "$work/installed-state" "$work/state" || fail "$1 changed the installation as shown"
}

# held_by_another_program FILE: hold_file holds it with no sharing, as an editor or a viewer of
# the README might, until release_held ends it.
held_by_another_program() {
    rm -f "$work/held"
    # wine itself, not a script around it: ending it ends the program.
    wine "$hold_file" "$1" 'Z:'"${work//\//\\}"'\held' >/dev/null 2>&1 </dev/null &
    held_pid=$!
    pids+=("$held_pid")
    wait_for 30 test -e "$work/held" || fail "hold_file did not hold $1"
}
release_held() {
    kill "$held_pid"
    wait "$held_pid" 2>/dev/null || true
}

step "while the installed Quillmark runs, the quiet uninstall and setup.exe /S change nothing and end with 32"
"$wine_run" "$folder_windows\\Quillmark.exe" >"$work/running.log" 2>&1 &
running_pid=$!
pids+=("$running_pid")
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillmark$' | head -n1) ||
    fail "the installed Quillmark.exe showed no window"
installation_state >"$work/installed-state"
grep -q '^file Quillmark.exe ' "$work/installed-state" || fail "nothing installed to compare with"
[ "$(values "$key" | sed -n 's/^QuietUninstallString|REG_SZ|//p')" = "$quiet_command" ] ||
    fail "the entry's quiet uninstall command is not $quiet_command"
quiet_uninstall
[ "$status" -eq 32 ] || fail "the quiet uninstall command ended with $status, not 32"
expect_state "the quiet uninstall command"
status=0
"$wine_run" "$setup" /S >"$work/refused.log" 2>&1 || status=$?
[ "$status" -eq 32 ] || fail "setup.exe /S over the running program ended with $status, not 32"
expect_state "setup.exe /S"

step "closed, Quillmark is installed again over itself while another process holds the name that once said it runs"
wmctrl -i -c "$window"
wait_for 30 ended "$running_pid" || fail "Quillmark.exe did not end when its window was closed"
rm -f "$work/mutex-held"
wine "$handover_probe" hold-mutex 'Global\org.quillmark.Quillmark.Running' \
    'Z:'"${work//\//\\}"'\mutex-held' >/dev/null 2>&1 </dev/null &
pids+=("$!")
mutex_pid=$!
wait_for 30 test -e "$work/mutex-held" || fail "the probe did not take the mutex"
install
expect_state "installing the same version again"
[ -z "$(pending_at_restart)" ] || fail "left for the next restart: $(pending_at_restart)"
kill "$mutex_pid"
"$wine_run" wineboot -r >"$work/restart.log" 2>&1 || fail "wineboot -r failed: $(cat "$work/restart.log")"
expect_state "the restart"

step "a file held by another program while setup.exe /S replaces the files: all of the old installation stays"
# An older installation, as far as the installer can tell: other contents, another version.
printf 'an older README\r\n' >"$folder/README.md"
printf 'older' >>"$folder/quillmark-convert.exe"
"$wine_run" reg add "$key" /v DisplayVersion /d 0.0.1 /reg:64 /f >/dev/null
installation_state >"$work/installed-state"
# README.md is replaced before the licence, which is held: it must be put back.
held_by_another_program "$folder_windows\\LICENSE.txt"
status=0
"$wine_run" "$setup" /S >"$work/held-install.log" 2>&1 || status=$?
release_held
[ "$status" -eq 32 ] || fail "setup.exe /S with LICENSE.txt held ended with $status, not 32"
expect_state "setup.exe /S with LICENSE.txt held"
# What an old program that started just as its file was set aside leaves once it has ended: the
# next installation removes it.
cp "$folder/Quillmark.exe" "$folder/Quillmark.exe.old"
install
[ ! -e "$folder/Quillmark.exe.old" ] || fail "the installation left Quillmark.exe.old"
grep -q "DisplayVersion|REG_SZ|$version\$" <(values "$key") || fail "the new version is not listed"
cmp -s "$packed/quillmark-convert.exe" "$folder/quillmark-convert.exe" ||
    fail "the installation after the held one did not replace quillmark-convert.exe"

step "README.md held during the quiet uninstall: 32, and Quillmark stays whole until a second run"
installation_state >"$work/installed-state"
held_by_another_program "$folder_windows\\README.md"
quiet_uninstall
release_held
[ "$status" -eq 32 ] || fail "the quiet uninstall with README.md held ended with $status, not 32"
expect_state "the quiet uninstall with README.md held"
"$wine_run" "$folder_windows\\Quillmark.exe" --version >"$work/version.txt" 2>&1 ||
    fail "Quillmark.exe no longer starts after the refused uninstall"
grep -qx "quillmark $version" <(tr -d '\r' <"$work/version.txt") ||
    fail "Quillmark.exe --version after the refused uninstall: $(cat "$work/version.txt")"
uninstall

step "the uninstall entry's quiet command has removed everything when it returns, leaving nothing for a restart"
install
# Wine lists every library a program loads: the uninstaller loads none from the temporary folder
# (a plug-in), which SYSTEM's is C:\Windows\Temp, where every user can write.
WINEDEBUG=+loaddll quiet_uninstall
[ "$status" -eq 0 ] || fail "the quiet uninstall ended with $status: $(cat "$work/uninstall.log")"
grep -q 'Loaded L"C:\\\\windows\\\\system32\\\\' "$work/uninstall.log" ||
    fail "Wine listed no library the uninstaller loaded"
! grep -i 'Loaded L".*\\\\temp\\\\' "$work/uninstall.log" ||
    fail "the uninstaller loaded a library from a temporary folder"
# No waiting: all but the uninstaller's own file is gone when it returns.
installation_state | grep -vx 'file Uninstall.exe .*' >"$work/state" || true
[ ! -s "$work/state" ] || fail "the quiet uninstall returned with this left: $(cat "$work/state")"
[ -z "$(pending_at_restart)" ] || fail "left for the next restart: $(pending_at_restart)"
wait_for 30 test ! -e "$folder" || fail "the folder was still there 30 s later: $(ls -A "$folder")"

echo "Windows installer: all checks passed ($(stat -c %s "$setup") bytes)"
