#!/bin/sh
# Run inside the throwaway root by check_debian_packages.sh, with the three
# packages and the consumer sources in /tmp/vetro.
set -eu
cd /tmp/vetro
export DEBIAN_FRONTEND=noninteractive
# The root has no /dev/pts for dpkg's progress display.
apt="apt-get -y -q -o Dpkg::Use-Pty=0"
fail() { echo "FAILED: $*" >&2; exit 1; }
multiarch=$(gcc -print-multiarch)

# The library and the tool alone: the tool must find libvetro.so.1 without
# the development package's .so link.
$apt install ./libvetro[0-9]*_*.deb ./vetro-check_*.deb
ldconfig -p | grep -q "libvetro\.so\.1 .*=> \(/usr\)\?/lib/$multiarch/libvetro\.so\.1$" ||
    fail "the ldconfig trigger left libvetro.so.1 out of the cache"
answer=$(vetro-check --preset dvd --full 2>&1) || fail "vetro-check --preset dvd --full: $answer"
[ "$answer" = accepted ] || fail "vetro-check --preset dvd --full: $answer"
vetro-check --version | grep -qx "library: /usr/lib/$multiarch/libvetro.so.1" ||
    fail "vetro-check --version: $(vetro-check --version)"
echo "vetro-check --preset dvd --full: $answer"

$apt install ./libvetro-dev_*.deb
# shellcheck disable=SC2046  # the flags are words
cc -Wall -Wextra -o pc-consumer consumer/consumer.c $(pkg-config --cflags --libs vetro)
./pc-consumer | grep -qx "consumer: ok" || fail "the pkg-config consumer"
cmake -S consumer -B cmake-consumer -DCMAKE_BUILD_TYPE=Release > cmake-consumer.log 2>&1 ||
    { cat cmake-consumer.log; fail "configuring the CMake consumer"; }
cmake --build cmake-consumer >> cmake-consumer.log 2>&1 || { cat cmake-consumer.log; fail "building the CMake consumer"; }
cmake-consumer/consumer | grep -qx "consumer: ok" || fail "the CMake consumer"
echo "pkg-config and CMake consumers: ok"

packages="$(dpkg-deb -f libvetro[0-9]*_*.deb Package) libvetro-dev vetro-check"
# shellcheck disable=SC2086
dpkg -L $packages | sort -u > owned.list
# shellcheck disable=SC2086
$apt purge $packages
left=""
while IFS= read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    # A folder stays when other packages own it too.
    [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" > /dev/null 2>&1 && continue
    left="$left $path"
done < owned.list
[ -z "$left" ] || fail "left after removing the packages:$left"
if ldconfig -p | grep -q libvetro; then fail "libvetro is still in the ldconfig cache"; fi
echo "removed: nothing left of $(wc -l < owned.list) paths"
