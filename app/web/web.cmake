# The browser build of the game: stuntline.js and stuntline.wasm, the content packed into
# stuntline.data (fetched by the page before the game starts), and the page itself.
set(web_out ${CMAKE_CURRENT_BINARY_DIR})
set(web_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${web_font})
  message(FATAL_ERROR "The browser build packs ${web_font}: run tools/setup.sh (fonts-dejavu-core)")
endif()

target_link_options(stuntline PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sUSE_SDL=0
  # SDL2's Web Audio code calls these emscripten helpers (resuming audio on the first tap or key).
  # (from a file: their names start with a dollar sign, which a build tool's quoting mangles)
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/library-funcs.json"
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${web_font}@/content/fonts/DejaVuSans.ttf"
  "SHELL:--exclude-file *.blend"
)
# The content is packed at link time: a changed content file relinks the game.
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET stuntline APPEND PROPERTY LINK_DEPENDS ${web_content} ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js)

foreach(page index.html page.js)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/web/${page} ${web_out}/${page} COPYONLY)
endforeach()
