# Shared by scripts/play and scripts/test: the Debian packages the build
# needs, installed when missing, and the build itself.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

# Building and playing need these alone.
PACKAGES=(cmake g++ ninja-build pkg-config libncurses-dev libtelnet-dev zlib1g-dev libsodium-dev nlohmann-json3-dev)
# The Debian package: Debian's build flags, its library dependencies.
PACKAGE_PACKAGES=(dpkg-dev file)
# The tests, the benchmarks, the package check, the fuzz targets (clang).
TEST_PACKAGES=("${PACKAGE_PACKAGES[@]}" telnet googletest libgtest-dev libbenchmark-dev tmux
               clang libclang-rt-14-dev lintian man-db
               binkd faketime libfaketime chromium python3-html5lib)
# The arm64 build and its tests under qemu (scripts/cross-arm64): the cross
# compiler and the arm64 libraries through multiarch.  Only the test command
# asks for them; playing needs none of it.
CROSS_PACKAGES=(g++-aarch64-linux-gnu qemu-user libstdc++6:arm64 libncurses-dev:arm64 libgtest-dev:arm64 libtelnet-dev:arm64 zlib1g-dev:arm64 libsodium-dev:arm64)

# apt's own words go here; the terminal gets one line.
APT_LOG="$ROOT/build/apt-get.log"

# Installs PACKAGES and any further packages named as arguments.
ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    # Packages of another architecture need it known to dpkg first.
    local foreign=""
    if printf '%s\n' "${missing[@]}" | grep -q ':arm64$' && ! dpkg --print-foreign-architectures | grep -qx arm64; then
        foreign="dpkg --add-architecture arm64 && apt-get update && "
    fi
    if [ "$(id -u)" -eq 0 ]; then
        mkdir -p "$(dirname "$APT_LOG")"
        echo "Installing ${#missing[@]} packages (${missing[*]}); apt's output goes to $APT_LOG"
        [ -z "$foreign" ] || dpkg --add-architecture arm64
        if ! { DEBIAN_FRONTEND=noninteractive apt-get update &&
               DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"; } >"$APT_LOG" 2>&1; then
            tail -n 20 "$APT_LOG"
            echo "apt-get failed; its whole output is in $APT_LOG"
            exit 1
        fi
        echo "Installed: $(grep -c '^Setting up ' "$APT_LOG") packages set up, with what they need"
    else
        echo "Missing packages. Run as root:"
        echo "  ${foreign}apt-get install -y ${missing[*]}"
        exit 1
    fi
}

# Warnings are errors in every tree the test command builds (it sets
# SKARNVLD_WERROR=ON); otherwise a tree keeps its own setting, off unless
# asked for.
WERROR_OPTION=()
[ "${SKARNVLD_WERROR:-}" = ON ] && WERROR_OPTION=(-DSKARNVLD_WERROR=ON)

# build [CMAKE-OPTION]...: the build in $BUILD.
build() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${WERROR_OPTION[@]}" "$@" >/dev/null
    cmake --build "$BUILD" -j"$(nproc)"
}

# build_release DIR CC CXX: a Release build (the optimiser's own warnings)
# with the compiler named.
build_release() {
    CC=$2 CXX=$3 cmake -S "$ROOT" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release "${WERROR_OPTION[@]}" >/dev/null
    cmake --build "$1" -j"$(nproc)"
}

# The tree the Debian package is made from, built as Debian builds it: its
# compiler and linker flags (optimisation, fortify, stack protector,
# format-security, relro), CPPFLAGS added to CXXFLAGS as debhelper does
# for CMake, no build type of the project's, no tests.  All of Debian's
# hardening (bindnow too), as Debian asks of a program that faces the
# network: the door talks to callers.
PACKAGE_BUILD="$ROOT/build-deb"
debian_flags() { (cd "$ROOT" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
build_package() {
    local cxxflags ldflags
    cxxflags="$(debian_flags CXXFLAGS) $(debian_flags CPPFLAGS)"
    ldflags="$(debian_flags LDFLAGS)"
    cmake -S "$ROOT" -B "$PACKAGE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="$cxxflags" \
        -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
        -DSKARNVLD_TESTS=OFF -DSKARNVLD_BENCH=OFF "${WERROR_OPTION[@]}" "$@" >/dev/null
    cmake --build "$PACKAGE_BUILD" -j"$(nproc)"
}

# The same tree built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZED="$ROOT/build-sanitize"
build_sanitized() {
    cmake -S "$ROOT" -B "$SANITIZED" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNVLD_SANITIZE=ON \
        -DSKARNVLD_TESTS=ON "${WERROR_OPTION[@]}" >/dev/null
    cmake --build "$SANITIZED" -j"$(nproc)"
}
