#!/usr/bin/env bash
# Installs Quillmark with its Windows installer under Wine, silently, the way an administrator
# deploys it, and checks what a Windows user gets: the files under Program Files, the Start-menu
# shortcut, the entry in Apps & features and a converter that works where it was installed. Then
# uninstalls it and checks that all of that is gone, and that a file of the user's is not.
# Needs no display: the silent installer shows no window.
# Usage: windows_installer_test.sh BUILD_DIR VERSION
#   WINEPREFIX  a prefix with a running wineserver (the tests' wine fixture)
set -euo pipefail

build=$(realpath "$1")
version=$2
here=$(dirname "$0")
source_dir=$(realpath "$here/../..")
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"
strings=x86_64-w64-mingw32-strings
require_tools wine "$strings"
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

# Leaves the prefix as if Quillmark had never been installed, whatever state a failed or
# interrupted run left it in.
remove_any_installation() {
    rm -rf "$folder" "$shortcut"
    "$wine_run" reg delete "$key" /reg:64 /f >/dev/null 2>&1 || true
}

has_uninstall_entry() { "$wine_run" reg query "$key" /reg:64 >"$work/key.txt" 2>&1; }

# Runs the uninstaller as Apps & features does. It copies itself to the temp folder, starts the
# copy and returns at once; the copy removes the files, the shortcut and, last, the uninstall
# entry, which is what this waits for.
uninstall() {
    "$wine_run" "$folder_windows\\Uninstall.exe" /S >"$work/uninstall.log" 2>&1 ||
        fail "Uninstall.exe /S failed: $(cat "$work/uninstall.log")"
    local deadline=$((SECONDS + 60))
    while has_uninstall_entry; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the uninstall entry is still there after 60 s"
        sleep 0.2
    done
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
UninstallString REG_SZ "$folder_windows\\Uninstall.exe"
QuietUninstallString REG_SZ "$folder_windows\\Uninstall.exe" /S
EstimatedSize REG_DWORD $(printf '0x%x' "$size_kib")
NoModify REG_DWORD 0x1
NoRepair REG_DWORD 0x1
EOF
diff -u "$work/expected" "$work/values" || fail "the uninstall entry differs as shown"

step "the installed quillmark-convert.exe converts a document byte for byte"
mkdir "$work/documents"
printf '{\\pwd1 Caf\xc3\xa9\r\n\0\xff}' >"$work/documents/memo.pwd"
printf '{\\rtf1 Caf\xc3\xa9\r\n\0\xff}' >"$work/expected.rtf"
(cd "$work/documents" && "$wine_run" "$folder_windows\\quillmark-convert.exe" memo.pwd) \
    >"$work/convert.log" 2>&1 || fail "the conversion failed: $(cat "$work/convert.log")"
cmp "$work/expected.rtf" "$work/documents/memo.pwd.rtf" || fail "the output is not the RTF expected"

# -- The installed window program starts: for the window's own tests to add, once Quillmark.exe
# -- is the window program, driving "$folder_windows\Quillmark.exe" on a private X server.

step "Uninstall.exe /S removes the files, the folder, the shortcut and the uninstall entry"
uninstall
[ ! -e "$folder" ] || fail "$folder_windows is still there, with: $(ls -A "$folder")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"

step "a file of the user's in the program's folder is left, with its folder, by the uninstaller"
install
echo "my notes" >"$folder/notes.txt"
uninstall
[ -d "$folder" ] || fail "the uninstaller removed the folder, and the user's file with it"
(cd "$folder" && ls -A) >"$work/left"
echo notes.txt | diff -u - "$work/left" || fail "the uninstaller left other files than notes.txt"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
echo "Windows installer: all checks passed ($(stat -c %s "$setup") bytes)"
