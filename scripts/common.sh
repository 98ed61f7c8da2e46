# Shared by scripts/play and scripts/test: the Debian packages the build
# needs, installed when missing, and the build itself.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

PACKAGES=(cmake g++ ninja-build pkg-config libncurses-dev libtelnet-dev telnet googletest libgtest-dev libbenchmark-dev tmux
          clang libclang-rt-14-dev dpkg-dev file lintian man-db libfaketime faketime)
# The arm64 build and its tests under qemu (scripts/cross-arm64): the cross
# compiler and the arm64 libraries through multiarch.  Only the test command
# asks for them; playing needs none of it.
CROSS_PACKAGES=(g++-aarch64-linux-gnu qemu-user libstdc++6:arm64 libncurses-dev:arm64 libgtest-dev:arm64 libtelnet-dev:arm64)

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
        echo "Installing: ${missing[*]}"
        [ -z "$foreign" ] || dpkg --add-architecture arm64
        DEBIAN_FRONTEND=noninteractive apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    else
        echo "Missing packages. Run as root:"
        echo "  ${foreign}apt-get install -y ${missing[*]}"
        exit 1
    fi
}

build() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD" -j"$(nproc)"
}

# The same tree built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZED="$ROOT/build-sanitize"
build_sanitized() {
    cmake -S "$ROOT" -B "$SANITIZED" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNVLD_SANITIZE=ON >/dev/null
    cmake --build "$SANITIZED" -j"$(nproc)"
}
