# shellcheck shell=bash
# Sourced by ./run, ./test, ./package and bench/run: installs from Debian's archive whatever is
# missing, and configures and builds a preset's tree.
# The package lists are for the scripts that source this file:
# shellcheck disable=SC2034

# What building the program and its tests needs; the program tries the X or Wayland display itself
# before Qt does, with their client libraries. nlohmann/json reads the window's definition.
QUILLMARK_BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev qt6-base-dev nlohmann-json3-dev fonts-dejavu-core pkgconf
    libxcb1-dev libwayland-dev)
# What the end-to-end tests add: an X server, a window manager, and tools to drive and photograph it;
# a Wayland compositor with Qt's Wayland plugin; a private D-Bus session with the accessibility bus
# and Python's AT-SPI bindings, to use the window as a screen reader does; strace, to slow the
# program between two files and see which it opened.
QUILLMARK_DESKTOP_TEST_PACKAGES=(xvfb xauth xdotool openbox wmctrl x11-utils imagemagick weston
    qt6-wayland dbus-daemon dbus-bin at-spi2-core python3-pyatspi strace)
# What the power-cut test needs: both file systems' tools, for file systems of its own on loop
# devices; strace refuses a call there as a sandbox would. The FUSE test's pass-through file
# system is written on Python's FUSE bindings (for Debian's own python3, with the FUSE library)
# and unmounted with fusermount3.
QUILLMARK_FUSE_PACKAGES=(python3 python3-fusepy fuse3)
QUILLMARK_DURABILITY_TEST_PACKAGES=(e2fsprogs xfsprogs util-linux mount strace
    "${QUILLMARK_FUSE_PACKAGES[@]}")
# What building the Debian package needs: dpkg-shlibdeps works out its dependencies, and CPack
# uses file(1) to find the programs in it.
QUILLMARK_PACKAGE_PACKAGES=(dpkg-dev file)
# What the install tests add: the desktop entry and AppStream validators, the man page tools, and
# the MIME and desktop databases with the tools that ask them a file's type and what opens it.
QUILLMARK_INSTALL_TEST_PACKAGES=("${QUILLMARK_PACKAGE_PACKAGES[@]}" desktop-file-utils appstream
    man-db groff-base lintian shared-mime-info xdg-utils libglib2.0-bin)
# What the checks beyond the tests need: the shell script linter and the C++ layout checker, run
# over the files git knows.
QUILLMARK_CHECK_PACKAGES=(git shellcheck clang-format)
# What the Windows build and its tests need: the mingw-w64 cross compiler (POSIX threads), the
# GoogleTest sources to build for Windows, the JSON library's headers, NSIS to make the installer,
# and Wine with its own fonts (a Tahoma among them) to run the results; unzip checks the zip and
# icoutils the icons built into the program. The window's test adds an X server, a window
# manager, and tools to drive, inspect and photograph it.
QUILLMARK_WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest nlohmann-json3-dev
    nsis wine wine64 fonts-wine unzip icoutils xvfb openbox xdotool wmctrl x11-utils imagemagick)
# What the web page needs: Debian's emscripten (with its prebuilt system libraries) to build the
# conversion for the browser, GoogleTest's sources to build its tables for node, and Debian's
# Chromium and Firefox ESR for its tests and its screenshot; librsvg's rsvg-convert draws the
# installed app's PNG icons from the SVG. Node.js with npm runs the tests and
# fetches puppeteer-core and axe-core from npm (tests/web/package-lock.json).
QUILLMARK_WEB_PACKAGES=(cmake ninja-build emscripten googletest nodejs chromium firefox-esr librsvg2-bin)
QUILLMARK_BENCH_PACKAGES=(pkgconf libxcb1-dev libxcb-damage0-dev xvfb "${QUILLMARK_FUSE_PACKAGES[@]}")

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing from Debian: ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    # Through env: sudo would drop a variable set before it.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# build_preset PRESET: configures a preset's build folder once (CMakePresets.json: build/ for
# the default, build-PRESET/ for the others), then builds what its build preset names: everything,
# or a sanitizer's or the posix build's share. The web page's site lands in build-web/site/.
build_preset() {
    local folder=build-$1
    [ "$1" != default ] || folder=build
    [ -f "$folder/build.ninja" ] || cmake --preset "$1"
    cmake --build --preset "$1"
}

# The web tests' packages from npm, as the lock file has them; npm itself comes with Debian's
# nodejs only as a package of its own.
ensure_web_test_packages() {
    command -v npm >/dev/null || ensure_packages npm
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
}
