#!/usr/bin/env bash
# Installs the build into a scratch folder and checks what lands there as a desktop would read
# it: the file list, the icon sizes, the desktop entry, the documents' file type and its handler,
# the AppStream metainfo, the man pages and the release notes.
# Usage: install_layout_test.sh BUILD_DIR VERSION
set -euo pipefail

build=$1
version=$2
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"
require_tools desktop-file-validate appstreamcli man groff file dpkg-parsechangelog \
    update-mime-database update-desktop-database xdg-mime gio

root=$work/root
prefix=$root/usr
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" ||
    fail "cmake --install failed: $(cat "$work/install.log")"

step "exactly the expected files are installed"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
LC_ALL=C sort "$here/installed-files.txt" >"$work/expected"
diff -u "$work/expected" "$work/installed" || fail "installed files differ from the list"
for program in quillmark quillmark-convert; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

step "each hicolor icon has the size of its folder"
for size in 32 64; do
    icon=$(echo "$prefix"/share/icons/hicolor/${size}x${size}/apps/*.png)
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "$(file "$icon")"
done
file "$prefix"/share/icons/hicolor/scalable/apps/*.svg | grep -q "SVG" ||
    fail "the scalable icon is not SVG"

step "the desktop entry is valid and names what is installed"
entry=$(echo "$prefix"/share/applications/*.desktop)
desktop-file-validate "$entry" >"$work/desktop.log" 2>&1 || fail "$(cat "$work/desktop.log")"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = Quillmark ] || fail "Name is '$(key Name)'"
[ "$(key Categories)" = "Office;Utility;" ] || fail "Categories is '$(key Categories)'"
# The program by name, handed every file chosen at once.
[ "$(key Exec)" = "quillmark %F" ] || fail "Exec is '$(key Exec)', not 'quillmark %F'"
[ "$(key MimeType)" = "application/x-pocket-pc-word;" ] || fail "MimeType is '$(key MimeType)'"
[ -n "$(key Comment)" ] || fail "no Comment"
[ -f "$prefix/share/icons/hicolor/64x64/apps/$(key Icon).png" ] ||
    fail "Icon '$(key Icon)' is not among the installed icons"
[ "$(basename "$entry" .desktop)" = "$(key Icon)" ] || fail "the icon and the entry are named apart"

step "the documents' file type is known by name and by content, and the entry opens it"
# The databases are built as dpkg's triggers build them on a system, and read with only the
# scratch install and the system's own types, as a desktop session would. GNOME makes xdg-mime
# ask GIO, which reads the shared MIME database; its generic way asks file(1), which does not.
# GIO lists an entry only when its TryExec program is on the PATH.
mkdir "$work/data" "$work/config" "$work/config-dirs" "$work/home"
session=(env XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/data"
    XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config-dirs" HOME="$work/home"
    PATH="$prefix/bin:$PATH" XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local)
"${session[@]}" update-mime-database "$prefix/share/mime"
"${session[@]}" update-desktop-database "$prefix/share/applications"
type=application/x-pocket-pc-word
entry_id=$(basename "$entry")
filetype() { "${session[@]}" xdg-mime query filetype "$1" 2>&1; }
# By name, whatever the content; by content, whatever the name; and not for RTF itself.
echo "plain words" >"$work/x.pwd"
printf '{\\pwd\\ansi body\0\377' >"$work/document.bin"
printf '{\\rtf\\ansi body\0\377' >"$work/rich.bin"
[ "$(filetype "$work/x.pwd")" = "$type" ] || fail "x.pwd is '$(filetype "$work/x.pwd")'"
[ "$(filetype "$work/document.bin")" = "$type" ] ||
    fail "a file beginning with {\\pwd is '$(filetype "$work/document.bin")'"
[ "$(filetype "$work/rich.bin")" != "$type" ] || fail "a file beginning with {\\rtf is $type"
grep -qx "$type=$entry_id;" "$prefix/share/applications/mimeinfo.cache" ||
    fail "update-desktop-database does not list $entry_id for $type"
default=$("${session[@]}" xdg-mime query default "$type")
[ "$default" = "$entry_id" ] || fail "xdg-mime's default for $type is '$default'"
"${session[@]}" gio mime "$type" >"$work/handlers.txt" 2>&1 ||
    fail "gio mime failed: $(cat "$work/handlers.txt")"
sed -n '/^Registered applications:/,/^[^[:space:]]/s/^[[:space:]]\+//p' "$work/handlers.txt" |
    grep -qxF "$entry_id" || fail "GIO does not list $entry_id: $(cat "$work/handlers.txt")"
# A file manager shows the documents with the program's icon and this description.
grep -qx "$type:$(key Icon)" "$prefix/share/mime/icons" ||
    fail "the file type does not take the program's icon"
grep -q "<comment>Pocket PC Word document</comment>" "$prefix/share/mime/$type.xml" ||
    fail "the file type is not described as a Pocket PC Word document"

step "merged with the system's own types, the documents' type leaves the other Pocket Word format alone"
# As dpkg's trigger builds the system's database: every package's definitions compiled together,
# where definitions of one name are merged into one type. Read as a file manager reads it.
merged=$work/merged
mkdir -p "$merged/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$prefix"/share/mime/packages/*.xml "$merged/mime/packages/"
update-mime-database "$merged/mime"
content_type() {
    env XDG_DATA_DIRS="$merged" XDG_DATA_HOME="$work/data" GIO_USE_VFS=local \
        gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
printf '{\\pwi\1\2 an older format' >"$work/old.psw"
for file in x.pwd document.bin; do
    [ "$(content_type "$work/$file")" = "$type" ] ||
        fail "in the merged database $file is '$(content_type "$work/$file")'"
done
[ "$(content_type "$work/old.psw")" = application/x-pocket-word ] ||
    fail "in the merged database old.psw is '$(content_type "$work/old.psw")'"
grep -q '<glob pattern="\*\.pwd"/>' "$merged/mime/application/x-pocket-word.xml" &&
    fail "the system's Pocket Word type took the documents' extension"
grep -q "<comment>Pocket Word document</comment>" "$merged/mime/application/x-pocket-word.xml" ||
    fail "the system's Pocket Word type lost its description"
[[ ";$(key MimeType)" != *";application/x-pocket-word;"* ]] ||
    fail "the desktop entry offers Quillmark for the other Pocket Word format"

step "the AppStream metainfo is valid and launches the desktop entry"
metainfo=$(echo "$prefix"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --strict "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "$(cat "$work/appstream.log")"
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $(basename "$entry")"
grep -q "<screenshot type=\"default\">" "$metainfo" || fail "the metainfo shows no screenshot"
grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "the metainfo does not provide $type"

step "both man pages render without warnings and carry the version"
for page in quillmark quillmark-convert; do
    compressed=$prefix/share/man/man1/$page.1.gz
    gzip -dc "$compressed" | groff -ww -z -man 2>"$work/groff.log" || fail "groff failed on $page"
    [ ! -s "$work/groff.log" ] || fail "groff warns on $page: $(cat "$work/groff.log")"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$compressed" >"$work/page.txt" \
        2>"$work/man.log" || fail "man -l failed on $page: $(cat "$work/man.log")"
    [ ! -s "$work/man.log" ] || fail "man warns on $page: $(cat "$work/man.log")"
    grep -q "^EXIT STATUS" "$work/page.txt" || fail "$page has no EXIT STATUS section"
    grep -q "quillmark $version" "$work/page.txt" || fail "$page does not carry version $version"
done
"$prefix/bin/quillmark-convert" --version | grep -qx "quillmark-convert $version" ||
    fail "quillmark-convert --version does not print $version"

step "the changelog and the metainfo's newest release are this version's"
gzip -dc "$prefix/share/doc/quillmark/changelog.gz" >"$work/changelog"
newest=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>"$work/parse.log") &&
    [ ! -s "$work/parse.log" ] || fail "Debian cannot read the changelog: $(cat "$work/parse.log")"
[ "$newest" = "$version" ] || fail "the changelog's newest entry is '$newest', not $version"
grep -m1 '<release ' "$metainfo" | grep -q "version=\"$version\"" ||
    fail "the metainfo's newest release is not $version: $(grep -m1 '<release ' "$metainfo")"
echo "install layout: all checks passed"
