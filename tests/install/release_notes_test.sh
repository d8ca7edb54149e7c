#!/usr/bin/env bash
# Turns sample release notes into the Debian changelog and the AppStream metainfo, as the build
# does with NEWS.md, and checks that Debian and AppStream read what comes out, and that notes which
# do not name the project's version, or that the changelog could not hold, stop the build.
# Usage: release_notes_test.sh PACKAGING_SOURCE_DIR
set -euo pipefail

packaging=$(realpath "$1")
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=../support/script_support.sh
source "$here/../support/script_support.sh"
require_tools cmake dpkg-parsechangelog appstreamcli

# release_notes NEWS VERSION: writes $work/changelog and $work/metainfo.xml, its messages in
# $work/notes.log.
release_notes() {
    rm -f "$work/changelog" "$work/metainfo.xml"
    cmake -DNEWS="$1" -DVERSION="$2" -DPACKAGE=quillmark \
        -DMAINTAINER="Quillmark developers <maintainers@quillmark.org>" \
        -DCHANGELOG="$work/changelog" -DMETAINFO_TEMPLATE="$packaging/quillmark.metainfo.xml.in" \
        -DMETAINFO="$work/metainfo.xml" -DQUILLMARK_APP_ID=org.quillmark.Quillmark \
        -DPROJECT_HOMEPAGE_URL=https://quillmark.org/ -P "$packaging/ReleaseNotes.cmake" \
        >"$work/notes.log" 2>&1
}

step "two releases, with text that CMake lists, XML and Markdown each treat specially"
cat >"$work/NEWS.md" <<'EOF'
# Release notes

How these notes are kept.

## 0.2.0 (2027-02-28)

- Reads `[odd; names]` & <tags> as they are,
  over two lines.
- A second item.

A closing paragraph.

## 0.1.0 (2026-12-14)

The first release.
EOF
release_notes "$work/NEWS.md" 0.2.0 || fail "the notes were refused: $(cat "$work/notes.log")"
dpkg-parsechangelog -l "$work/changelog" --format rfc822 --all 2>"$work/parse.log" |
    sed -n 's/^Version: //p' >"$work/versions"
[ ! -s "$work/parse.log" ] || fail "Debian cannot read the changelog: $(cat "$work/parse.log")"
printf '0.2.0\n0.1.0\n' | diff -u - "$work/versions" || fail "the changelog has other entries"
# The day of the week is worked out by the build; date(1) is the reference.
for release in "0:2027-02-28" "1:2026-12-14"; do
    date=$(dpkg-parsechangelog -l "$work/changelog" --offset "${release%%:*}" --count 1 -S Date)
    [ "$date" = "$(LC_ALL=C date -u -R -d "${release#*:}")" ] ||
        fail "the changelog dates ${release#*:} as '$date'"
done
dpkg-parsechangelog -l "$work/changelog" -S Changes |
    grep -qxF '  * Reads [odd; names] & <tags> as they are,' ||
    fail "the changelog lost the item's text: $(cat "$work/changelog")"
appstreamcli validate --no-net --strict "$work/metainfo.xml" >"$work/appstream.log" 2>&1 ||
    fail "$(cat "$work/appstream.log")"
grep -qF '<li>Reads <code>[odd; names]</code> &amp; &lt;tags&gt; as they are, over two lines.</li>' \
    "$work/metainfo.xml" || fail "the metainfo lost the item's text: $(cat "$work/metainfo.xml")"
[ "$(grep -c '<release ' "$work/metainfo.xml")" -eq 2 ] || fail "the metainfo lacks a release"

step "notes the build must refuse, each with a message naming the fault"
long_item="- $(printf 'word %.0s' {1..16})"
while IFS='|' read -r version news message; do
    printf '%b' "$news" >"$work/bad.md"
    ! release_notes "$work/bad.md" "$version" || fail "accepted for $version: $news"
    # CMake wraps its messages' lines.
    tr -s ' \n' '  ' <"$work/notes.log" | grep -qF "$message" ||
        fail "for $news, expected '$message' in: $(cat "$work/notes.log")"
done <<EOF
0.2.0|## 0.1.0 (2026-12-14)\n\n- A change.\n|the newest release is 0.1.0, but CMakeLists.txt sets the version 0.2.0
0.1.0|## 0.1.0 2026-12-14\n\n- A change.\n|line 1: a release heading is
0.1.0|## 0.1.0 (2026-13-14)\n\n- A change.\n|2026-13-14 is not a date
0.1.0|## 0.1.0 (2026-12-14)\n\n$long_item\n|line 3 is too long for the Debian changelog
0.1.0|## 0.1.0 (2026-12-14)\n\n- A change\n   indented by three.\n|line 4: neither a paragraph
0.1.0|# Release notes\n\nNone yet.\n|no release heading
EOF
echo "release notes: all checks passed"
