# The browser build's dependencies, under the same target names as the desktop build's, so that
# the modules' CMakeLists stay the same for both. Bullet, SDL2 and SQLite are static wasm
# libraries that tools/web/deps.sh built from Debian's sources; the header-only libraries (GLM,
# toml++, CLI11, stb) are the machine's own Debian headers, reached through a folder of links
# (the whole of /usr/include would bring the machine's C library headers with it).
set(web_deps ${STUNTLINE_WEB_PREFIX})
foreach(lib SDL2 BulletDynamics BulletCollision LinearMath sqlite3)
  if(NOT EXISTS ${web_deps}/lib/lib${lib}.a)
    message(FATAL_ERROR "The browser build needs ${web_deps}/lib/lib${lib}.a: run tools/web.sh (or tools/web/deps.sh) first")
  endif()
endforeach()

set(web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(dir glm toml++ CLI stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "The browser build uses the headers in /usr/include/${dir}: run tools/setup.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${web_headers}/${dir} SYMBOLIC)
endforeach()

function(sl_web_interface name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    target_include_directories(${name} SYSTEM INTERFACE ${ARG_INCLUDES})
  endif()
  if(ARG_LIBS)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
  if(ARG_DEFINES)
    target_compile_definitions(${name} INTERFACE ${ARG_DEFINES})
  endif()
endfunction()

sl_web_interface(glm::glm INCLUDES ${web_headers})
sl_web_interface(tomlplusplus::tomlplusplus INCLUDES ${web_headers} DEFINES TOML_HEADER_ONLY=1)
sl_web_interface(CLI11::CLI11 INCLUDES ${web_headers})
sl_web_interface(SDL2::SDL2 INCLUDES ${web_deps}/include/SDL2 LIBS ${web_deps}/lib/libSDL2.a)
sl_web_interface(SQLite::SQLite3 INCLUDES ${web_deps}/include LIBS ${web_deps}/lib/libsqlite3.a)
sl_web_interface(sl_dep_bullet INCLUDES ${web_deps}/include/bullet
  LIBS ${web_deps}/lib/libBulletDynamics.a ${web_deps}/lib/libBulletCollision.a ${web_deps}/lib/libLinearMath.a)
# No threads in the page (the ad simulation queues its events on the main loop instead); GL comes
# from emscripten's WebGL 2 library, so there is no loader and no EGL.
sl_web_interface(Threads::Threads)
sl_web_interface(PkgConfig::EPOXY)
sl_web_interface(PkgConfig::EGL)

# stb's implementations, compiled once here (on the desktop they come from Debian's libstb).
file(WRITE ${CMAKE_BINARY_DIR}/web-stb/stb_impl.c [[
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_PERLIN_IMPLEMENTATION
#include <stb_image.h>
#include <stb_perlin.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
#undef STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>
]])
add_library(sl_web_stb STATIC ${CMAKE_BINARY_DIR}/web-stb/stb_impl.c)
target_include_directories(sl_web_stb SYSTEM PUBLIC ${web_headers}/stb)
target_compile_options(sl_web_stb PRIVATE -O2 -w)
add_library(sl_dep_stb INTERFACE)
target_link_libraries(sl_dep_stb INTERFACE sl_web_stb)

# libc++ 14 keeps the coroutine library under <experimental/coroutine>; a small header gives the
# C++20 names (only for this build).
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web/include)

# The whole program uses exceptions (content and settings errors come back through them).
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
# SDL2 is the one built from Debian's source, not emscripten's own SDL headers and JS library.
add_compile_options(-sUSE_SDL=0)
