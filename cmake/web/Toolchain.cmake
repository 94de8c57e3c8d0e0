# The browser build: emscripten's compilers, and the libraries tools/web/deps.sh built from
# Debian's sources for wasm in build/web-deps/prefix.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# STUNTLINE_WEB_DEPS in the environment names the same folder for this file as for deps.sh: the
# one holding prefix/ (by default build/web-deps), so a folder shared by several checkouts needs
# only that one setting. STUNTLINE_WEB_PREFIX, the prefix itself, may be given to CMake instead.
if(NOT STUNTLINE_WEB_PREFIX)
  if(DEFINED ENV{STUNTLINE_WEB_DEPS} AND NOT "$ENV{STUNTLINE_WEB_DEPS}" STREQUAL "")
    set(STUNTLINE_WEB_PREFIX $ENV{STUNTLINE_WEB_DEPS}/prefix)
  else()
    set(STUNTLINE_WEB_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../../build/web-deps/prefix)
  endif()
endif()
get_filename_component(STUNTLINE_WEB_PREFIX ${STUNTLINE_WEB_PREFIX} ABSOLUTE)
set(STUNTLINE_WEB_PREFIX ${STUNTLINE_WEB_PREFIX} CACHE PATH "The wasm builds of Bullet, SDL2 and SQLite")
list(APPEND CMAKE_FIND_ROOT_PATH ${STUNTLINE_WEB_PREFIX})
