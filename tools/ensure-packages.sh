# Sourced by the top-level scripts: installs the Debian packages the build
# needs, when any is missing (apt-get update first, only then).
vetro_packages=(cmake g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev
                g++-mingw-w64-x86-64 wine wine64 ${VETRO_EXTRA_PACKAGES:-})
vetro_missing=()
for p in "${vetro_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || vetro_missing+=("$p")
done
if ((${#vetro_missing[@]})); then
    echo "installing: ${vetro_missing[*]}"
    vetro_sudo=()
    [ "$(id -u)" -eq 0 ] || vetro_sudo=(sudo)
    "${vetro_sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${vetro_sudo[@]}" apt-get install -y "${vetro_missing[@]}"
fi
