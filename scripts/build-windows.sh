#!/usr/bin/env bash
# Cross-builds the native Windows program, build-windows/korvel.exe and its route watcher
# build-windows/korvel-watcher.exe beside it (the program is these two files), with MinGW-w64,
# together with its tests. Installs what is missing first. GoogleTest is not packaged for MinGW:
# it is built once from the source the googletest package installs, with the same toolchain, and
# kept in build-windows/googletest (GoogleMock left out: no test uses it).
#   scripts/build-windows.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --windows

build=build-windows
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
gtest_prefix=$PWD/$build/googletest
jobs=$(nproc)

if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "== GoogleTest for MinGW-w64 (once)"
  cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  cmake --build "$build/googletest-build" -j "$jobs"
  cmake --install "$build/googletest-build"
fi

echo "== korvel.exe"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_WERROR=ON -DKORVEL_BUILD_BENCH=OFF -DKORVEL_BUILD_TESTS=ON \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" "$@"
cmake --build "$build" -j "$jobs"
echo "Built $build/korvel.exe and $build/korvel-watcher.exe (keep both in one folder)"
