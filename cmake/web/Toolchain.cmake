# The browser build: emscripten's compilers, and the libraries tools/web/deps.sh built from
# Debian's sources for wasm in build/web-deps/prefix.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT STUNTLINE_WEB_DEPS)
  set(STUNTLINE_WEB_DEPS ${CMAKE_CURRENT_LIST_DIR}/../../build/web-deps/prefix)
endif()
get_filename_component(STUNTLINE_WEB_DEPS ${STUNTLINE_WEB_DEPS} ABSOLUTE)
set(STUNTLINE_WEB_DEPS ${STUNTLINE_WEB_DEPS} CACHE PATH "The wasm builds of Bullet, SDL2 and SQLite")
list(APPEND CMAKE_FIND_ROOT_PATH ${STUNTLINE_WEB_DEPS})
