#!/usr/bin/env bash
# Builds the C/C++ libraries the browser build links (Bullet, SDL2, SQLite) from the sources Debian
# ships, with emscripten, into build/web-deps/prefix. Each library is built once: its stamp file
# holds the recipe it was built with (this script's version of it), so a second run does nothing
# and a changed recipe rebuilds that library only.
# Debian's binary packages are for the machine, not for wasm, hence building from source; the
# sources come through apt-get with a private state folder, so the machine's apt set-up is untouched.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
deps=${STUNTLINE_WEB_DEPS:-$root/build/web-deps}
prefix=$deps/prefix
jobs=${STUNTLINE_WEB_JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# emscripten's cache (its own libc and libc++) is read-only here, shared by every build.
export EM_FROZEN_CACHE=1

# The source packages, as Debian names them, at the versions apt finds in bookworm.
bullet_pkg=bullet
sdl_pkg=libsdl2
sqlite_pkg=sqlite3

mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/apt/sources.list.d" \
  "$deps/downloads" "$deps/src" "$deps/build" "$prefix/include" "$prefix/lib"

apt_opts=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$deps/apt/sources.list.d"
  -o "Dir::State::Lists=$deps/apt/lists"
  -o "Dir::Cache=$deps/apt/cache"
  -o "Debug::NoLocking=1"
)

# Debian bookworm's source index, beside (not instead of) the machine's own apt lists.
write_sources() {
  local out=$deps/apt/sources.list.d/web-deps.sources
  {
    echo "Types: deb-src"
    echo "URIs: http://deb.debian.org/debian"
    echo "Suites: bookworm"
    echo "Components: main"
    echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
  } >"$out"
}

fetched=0
fetch_source() {  # fetch_source PACKAGE -> prints the unpacked folder
  local pkg=$1
  if [ $fetched -eq 0 ]; then
    write_sources
    echo "web-deps: reading Debian's source index" >&2
    apt-get "${apt_opts[@]}" -q update >"$deps/apt/update.log" 2>&1 ||
      { cat "$deps/apt/update.log" >&2; echo "web-deps: apt-get update of the source index failed" >&2; exit 1; }
    fetched=1
  fi
  echo "web-deps: downloading the source of $pkg" >&2
  (cd "$deps/downloads" && apt-get "${apt_opts[@]}" -q source --download-only "$pkg" >"$deps/apt/source-$pkg.log" 2>&1) ||
    { cat "$deps/apt/source-$pkg.log" >&2; echo "web-deps: apt-get source $pkg failed" >&2; exit 1; }
}

unpack() {  # unpack PACKAGE NAME -> unpacks the upstream tarball into src/NAME
  local pkg=$1 name=$2 tarball
  tarball=$(ls "$deps/downloads/${pkg}_"*.orig.tar.* | grep -v -- '-www' | head -n 1)
  rm -rf "$deps/src/$name" "$deps/src/$name.tmp"
  mkdir -p "$deps/src/$name.tmp"
  tar -xf "$tarball" -C "$deps/src/$name.tmp" --strip-components=1
  mv "$deps/src/$name.tmp" "$deps/src/$name"
}

common_flags="-O2"
# What each library is built from and how; bump a recipe to rebuild that library everywhere.
bullet_recipe="bullet 1: $common_flags single precision; dynamics, collision, linear math"
sdl_recipe="sdl2 1: $common_flags static, no threads"
sqlite_recipe="sqlite 2: $common_flags no threads, exclusive locking, no extensions"

stamp_ok() { [ -f "$deps/$1.stamp" ] && [ "$(cat "$deps/$1.stamp")" = "$2" ]; }

# logged LOG COMMAND...: runs the command with its output in LOG; on failure shows the log's end
# and stops the script.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -40 "$log" >&2; echo "web-deps: failed: $*" >&2; exit 1; }
}

# build_library NAME PACKAGE RECIPE WHAT STEPS: what every library shares. Nothing to do when its
# stamp holds RECIPE; otherwise its Debian source is fetched (once) and unpacked into src/NAME, the
# library's own STEPS function builds it in build/NAME (given as its argument) and installs it
# into the prefix, and the stamp records the recipe.
build_library() {
  local name=$1 pkg=$2 recipe=$3 what=$4 steps=$5
  stamp_ok "$name" "$recipe" && return 0
  [ -f "$deps/downloads/${pkg}_"*.dsc ] 2>/dev/null || fetch_source "$pkg"
  unpack "$pkg" "$name"
  echo "web-deps: building $what" >&2
  local b=$deps/build/$name
  rm -rf "$b"
  "$steps" "$b"
  echo "$recipe" >"$deps/$name.stamp"
}

bullet_steps() {
  local b=$1
  # Single precision, as Debian's own Bullet that the desktop build links.
  logged "$b.configure.log" emcmake cmake -S "$deps/src/bullet" -B "$b" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$common_flags" -DCMAKE_CXX_FLAGS="$common_flags" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=OFF
  logged "$b.build.log" cmake --build "$b" -j "$jobs" --target BulletDynamics BulletCollision LinearMath
  rm -rf "$prefix/include/bullet"
  (cd "$deps/src/bullet/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
  find "$b" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' |
    xargs -I{} cp {} "$prefix/lib/"
}

sdl_steps() {
  local b=$1
  logged "$b.configure.log" emcmake cmake -S "$deps/src/sdl2" -B "$b" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$common_flags" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  logged "$b.build.log" cmake --build "$b" -j "$jobs"
  logged "$b.install.log" cmake --install "$b"
}

sqlite_steps() {
  local b=$1
  mkdir -p "$b"
  # The one-file form of SQLite is generated from its sources by the machine's compiler and tclsh.
  logged "$b/configure.log" env -C "$b" "$deps/src/sqlite/configure" --disable-tcl
  logged "$b/amalgamation.log" make -C "$b" sqlite3.c
  # No threads in the page. Exclusive locking: the page's one connection keeps the write-ahead
  # log's index in its own memory, as a page has no shared memory to map a -shm file into.
  logged "$b/build.log" emcc $common_flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DEFAULT_LOCKING_MODE=1 -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  install -m 644 "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
}

build_library bullet $bullet_pkg "$bullet_recipe" "Bullet (dynamics, collision, linear math)" bullet_steps
build_library sdl2 $sdl_pkg "$sdl_recipe" "SDL2 (canvas video, Web Audio, html5 input)" sdl_steps
build_library sqlite $sqlite_pkg "$sqlite_recipe" "SQLite" sqlite_steps
echo "web-deps: ready in $prefix" >&2
