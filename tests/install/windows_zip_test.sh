#!/usr/bin/env bash
# Builds the Windows zip from a built Windows tree with cpack and checks what a Windows user
# unpacks: the files, their line ends, programs that need no DLL beyond Windows' own and carry no
# symbols, and the window program's resources. It runs neither program, so it needs no Wine.
# Usage: windows_zip_test.sh BUILD_DIR VERSION
set -euo pipefail

build=$(realpath "$1")
version=$2
here=$(dirname "$0")
source_dir=$(realpath "$here/../..")
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"
objdump=x86_64-w64-mingw32-objdump windres=x86_64-w64-mingw32-windres
require_tools cpack unzip "$objdump" "$windres"

name=quillmark-$version-windows-x64
step "cpack builds $name.zip with both programs, README.md and LICENSE.txt in one folder"
# Into a folder of the test's own, so that the zip in the build folder is left alone.
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
zip=$work/cpack/$name.zip
[ -f "$zip" ] || fail "cpack did not build $name.zip: $(ls "$work/cpack")"
unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort >"$work/packaged"
printf '%s\n' "$name/LICENSE.txt" "$name/Quillmark.exe" "$name/README.md" \
    "$name/quillmark-convert.exe" |
    diff -u - "$work/packaged" || fail "the zip holds other files than these"
unzip -q "$zip" -d "$work/unpacked"
unpacked=$work/unpacked/$name

step "the text files are the project's own, with CRLF line ends throughout"
for text in README.md:README.md LICENSE:LICENSE.txt; do
    file=$unpacked/${text#*:}
    bare=$(LC_ALL=C grep -cv $'\r$' "$file") || true
    [ "$bare" -eq 0 ] || fail "${text#*:} has $bare lines ending in a bare LF"
    tr -d '\r' <"$file" | cmp -s - "$source_dir/${text%%:*}" ||
        fail "${text#*:} is not ${text%%:*} with CRLF line ends"
done

windows_dlls='kernel32|user32|gdi32|comdlg32|comctl32|shell32|advapi32|ole32|oleaut32|uxtheme'
windows_dlls+='|shlwapi|msvcrt|ucrtbase|api-ms-win-.*'
for program in Quillmark.exe quillmark-convert.exe; do
    exe=$unpacked/$program
    step "$program imports only Windows' own DLLs"
    "$objdump" -p "$exe" >"$work/headers"
    sed -n 's/^[[:space:]]*DLL Name: //p' "$work/headers" >"$work/imports"
    # KERNEL32 is in every Windows program: without it objdump read no imports at all.
    grep -qix kernel32.dll "$work/imports" || fail "no imports read from $program"
    # The C++ and GCC runtimes (libstdc++, libgcc, libwinpthread) are linked in statically: a
    # user's Windows has no copy of them. The window program adds the system's window, drawing,
    # dialog and common-control libraries.
    if grep -viE "^($windows_dlls)\.dll\$" "$work/imports"; then
        fail "$program needs the DLLs above, which Windows does not bring"
    fi

    step "$program in the zip is stripped"
    "$objdump" -h "$exe" >"$work/sections"
    grep -q ' \.text ' "$work/sections" || fail "no sections read from $program"
    if grep -o '\.debug_[a-z_]*' "$work/sections"; then
        fail "$program keeps the debug sections above"
    fi
    "$objdump" -t "$exe" >"$work/symbols"
    grep -qx 'no symbols' "$work/symbols" || fail "$program keeps its symbol table"
done

step "Quillmark.exe carries its icons, window definition, manifest and version $version"
# windres lists an executable's resources as a resource script: one line names each.
"$windres" -i "$unpacked/Quillmark.exe" -O rc >"$work/resources.rc" 2>"$work/windres.log" ||
    fail "windres cannot read the resources: $(cat "$work/windres.log")"
for line in '"MAINICON" 14 /* RT_GROUP_ICON */' '"TFORM1ICON" 14 /* RT_GROUP_ICON */' \
    '"TFORM1" RCDATA' '1 24 /* RT_MANIFEST */' '1 VERSIONINFO' \
    "VALUE \"ProductVersion\", \"$version\"" 'VALUE "OriginalFilename", "Quillmark.exe"'; do
    grep -qF -- "$line" "$work/resources.rc" || fail "no resource line $line"
done
# Icon 0, which Explorer and the shortcut show, is the first icon group.
first_icon=$(grep -m1 -F 'RT_GROUP_ICON' "$work/resources.rc")
[[ "$first_icon" == '"MAINICON" '* ]] || fail "icon 0 is not MAINICON but $first_icon"
echo "Windows zip: all checks passed ($(stat -c %s "$zip") bytes)"
