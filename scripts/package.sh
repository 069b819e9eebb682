#!/usr/bin/env bash
# Builds the release of both programs into build/dist/: the portable zip and
# the installer of the shipped 32-bit programs (the windows preset's build,
# target dist), named with the version of the top-level CMake project.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake --preset windows >/dev/null
cmake --build --preset windows --target dist
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
rm -rf build/dist
mkdir -p build/dist
cp "build/windows/dist/Dialnest-Kelvane-$version-win32-portable.zip" \
   "build/windows/dist/Dialnest-Kelvane-$version-win32-setup.exe" build/dist/
ls -l build/dist
