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

build_bullet() {
  stamp_ok bullet "$bullet_recipe" && return 0
  [ -f "$deps/downloads/${bullet_pkg}_"*.dsc ] 2>/dev/null || fetch_source $bullet_pkg
  unpack $bullet_pkg bullet
  echo "web-deps: building Bullet (dynamics, collision, linear math)" >&2
  local b=$deps/build/bullet
  rm -rf "$b"
  # Single precision, as Debian's own Bullet that the desktop build links.
  emcmake cmake -S "$deps/src/bullet" -B "$b" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$common_flags" -DCMAKE_CXX_FLAGS="$common_flags" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=OFF >"$b.configure.log" 2>&1 ||
    { tail -40 "$b.configure.log" >&2; exit 1; }
  cmake --build "$b" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >"$b.build.log" 2>&1 ||
    { tail -40 "$b.build.log" >&2; exit 1; }
  rm -rf "$prefix/include/bullet"
  (cd "$deps/src/bullet/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
  find "$b" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' |
    xargs -I{} cp {} "$prefix/lib/"
  echo "$bullet_recipe" >"$deps/bullet.stamp"
}

build_sdl() {
  stamp_ok sdl2 "$sdl_recipe" && return 0
  [ -f "$deps/downloads/${sdl_pkg}_"*.dsc ] 2>/dev/null || fetch_source $sdl_pkg
  unpack $sdl_pkg sdl2
  echo "web-deps: building SDL2 (canvas video, Web Audio, html5 input)" >&2
  local b=$deps/build/sdl2
  rm -rf "$b"
  emcmake cmake -S "$deps/src/sdl2" -B "$b" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$common_flags" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF \
    >"$b.configure.log" 2>&1 || { tail -40 "$b.configure.log" >&2; exit 1; }
  cmake --build "$b" -j "$jobs" >"$b.build.log" 2>&1 || { tail -40 "$b.build.log" >&2; exit 1; }
  cmake --install "$b" >"$b.install.log" 2>&1 || { tail -40 "$b.install.log" >&2; exit 1; }
  echo "$sdl_recipe" >"$deps/sdl2.stamp"
}

build_sqlite() {
  stamp_ok sqlite "$sqlite_recipe" && return 0
  [ -f "$deps/downloads/${sqlite_pkg}_"*.dsc ] 2>/dev/null || fetch_source $sqlite_pkg
  unpack $sqlite_pkg sqlite
  echo "web-deps: building SQLite" >&2
  local b=$deps/build/sqlite
  rm -rf "$b" && mkdir -p "$b"
  # The one-file form of SQLite is generated from its sources by the machine's compiler and tclsh.
  (cd "$b" && "$deps/src/sqlite/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c >amalgamation.log 2>&1) ||
    { tail -40 "$b/configure.log" "$b/amalgamation.log" >&2 2>/dev/null; exit 1; }
  # No threads in the page. Exclusive locking: the page's one connection keeps the write-ahead
  # log's index in its own memory, as a page has no shared memory to map a -shm file into.
  emcc $common_flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_DEFAULT_LOCKING_MODE=1 \
    -c "$b/sqlite3.c" -o "$b/sqlite3.o" >"$b/build.log" 2>&1 || { tail -40 "$b/build.log" >&2; exit 1; }
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  install -m 644 "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
  echo "$sqlite_recipe" >"$deps/sqlite.stamp"
}

build_bullet
build_sdl
build_sqlite
echo "web-deps: ready in $prefix" >&2
