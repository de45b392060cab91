# Sourced by the top-level scripts, with vetro_packages set to what the
# script needs: installs those Debian packages that are missing (apt-get
# update first, only then), and exports the job counts for builds and tests.
#   VETRO_SKIP_PACKAGES=1   installs nothing (a machine that has its tools,
#                           or one that is not Debian)
if [ "${VETRO_SKIP_PACKAGES:-0}" != 1 ]; then
    vetro_missing=()
    for p in "${vetro_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || vetro_missing+=("$p")
    done
    if ((${#vetro_missing[@]})); then
        echo "installing: ${vetro_missing[*]}"
        vetro_sudo=()
        [ "$(id -u)" -eq 0 ] || vetro_sudo=(sudo)
        "${vetro_sudo[@]}" apt-get update
        DEBIAN_FRONTEND=noninteractive "${vetro_sudo[@]}" apt-get install -y --no-install-recommends "${vetro_missing[@]}"
    fi
fi

vetro_cores=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$vetro_cores}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$vetro_cores}"
