#!/usr/bin/env bash
# Checks the Debian packages in DIR (libvetroN, libvetro-dev, vetro-check) as
# lintian and a user see them: lintian must report no error; then, in a
# throwaway minimal Debian root made under DIR (never this machine's own
# system), they install with apt-get, vetro-check answers a full validation,
# a C program builds with pkg-config's flags and a CMake project finds the
# package, and removing them leaves none of their files.
#   check_debian_packages.sh DIR
#   VETRO_DEBIAN_MIRROR   the mirror to make the root from (default: the one
#                         this machine's apt sources name for its release)
# The minimal root is cached in DIR/debian-root, so a second run needs no
# network. Needs root (or sudo) for debootstrap and chroot.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=VETRO_DEBIAN_MIRROR bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
dir=$(cd "$1" && pwd)
shopt -s nullglob
debs=("$dir"/*.deb)
if [ "${#debs[@]}" -ne 3 ]; then
    echo "expected the three packages in $dir, found: ${debs[*]:-none}" >&2
    exit 1
fi

echo "-- lintian"
lintian --fail-on error "${debs[@]}"

# The mirror this machine's apt reads its release from: a one-line entry
# ("deb [options] URI SUITE ...") or a deb822 paragraph (Types, URIs, Suites).
apt_mirror() {
    local suite=$1
    {
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk -v suite="$suite" '$1 == "deb" {
                i = 2
                if ($2 ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
                if ($(i + 1) == suite) print $i }'
        cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
            awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" } {
                types = uris = suites = ""; enabled = 1
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^Types:/) types = $i
                    else if ($i ~ /^URIs:/) uris = $i
                    else if ($i ~ /^Suites:/) suites = $i
                    else if ($i ~ /^Enabled:[ \t]*no/) enabled = 0
                }
                if (enabled && (types " ") ~ /[ :]deb / && (suites " ") ~ (" " suite " ")) {
                    split(uris, u, " "); print u[2]
                }
            }'
    } | head -n 1
}

# What the consumers need besides the packages' own dependencies.
tools=gcc,libc6-dev,make,cmake,pkgconf
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}")
cache="$dir/debian-root/minbase-$suite-$(echo "$tools" | cksum | cut -d' ' -f1)"
# Each run works in a fresh copy of the cached root, removed when the script
# ends, however it ends. Whatever mounts (debootstrap its /proc and /sys, the
# chroot its /proc) does so in a mount namespace of its own, so no mount
# outlives its process even when killed; umount and rm's --one-file-system
# are for safety.
root="$dir/debian-root/root"
cleanup() {
    local tree mount
    for tree in "$root" "$cache.new"; do
        for mount in proc sys; do
            if mountpoint -q "$tree/$mount" 2>/dev/null; then umount -l "$tree/$mount"; fi
        done
        rm -rf --one-file-system "$tree"
    done
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP
cleanup

if [ ! -d "$cache" ]; then
    mirror=${VETRO_DEBIAN_MIRROR:-$(apt_mirror "$suite")}
    if [ -z "$mirror" ]; then
        echo "no apt source for $suite in /etc/apt: set VETRO_DEBIAN_MIRROR" >&2
        exit 1
    fi
    echo "-- debootstrap --variant=minbase $suite (cached in $cache)"
    mkdir -p "$(dirname "$cache")"
    unshare --mount debootstrap --variant=minbase --include="$tools" "$suite" "$cache.new" "$mirror" > "$cache.log" 2>&1 ||
        { tail -n 30 "$cache.log"; exit 1; }
    rm -f "$cache.new"/var/cache/apt/archives/*.deb
    # Whole or not at all: an interrupted run leaves no half-made cache.
    mv "$cache.new" "$cache"
fi

cp -a "$cache" "$root"
mkdir -p "$root/tmp/vetro"
cp "${debs[@]}" "$root/tmp/vetro/"
cp -r "$here/in_root.sh" "$here/../consumer" "$root/tmp/vetro/"

echo "-- in the throwaway root"
unshare --fork --pid --mount-proc="$root/proc" \
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    /bin/sh /tmp/vetro/in_root.sh
echo "packages ok: ${debs[*]##*/}"
