# sl_module(NAME <lib> [DEPS <libs...>] [PRIVATE_DEPS <libs...>])
#   One folder, one library of its *.cpp files: static, or shared with STUNTLINE_SHARED_MODULES.
#   Nothing registers itself: the module's Register function (its <Name>Module.h) adds its types
#   and commands. Includes are absolute from the repo root (#include <engine/core/Object.h>).
function(sl_module)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  # Sub-folders that are modules of their own keep their files.
  foreach(src IN LISTS sources)
    get_filename_component(srcdir ${src} DIRECTORY)
    if(NOT srcdir STREQUAL CMAKE_CURRENT_SOURCE_DIR AND EXISTS ${srcdir}/CMakeLists.txt)
      list(REMOVE_ITEM sources ${src})
    endif()
  endforeach()
  if(NOT sources)
    # Headers only (so far).
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
    return()
  endif()
  if(STUNTLINE_SHARED_MODULES)
    add_library(${ARG_NAME} SHARED ${sources})
  else()
    add_library(${ARG_NAME} STATIC ${sources})
  endif()
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  sl_warnings(${ARG_NAME})
endfunction()

function(sl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(STUNTLINE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# sl_test(NAME <exe> [LINK <libs...>] [SOURCES <files...>])
#   One test executable of the folder's *.cpp files (or the SOURCES given), run by ctest. A test
#   that loads content registers the modules it uses (a Registration.cpp test environment).
function(sl_test)
  cmake_parse_arguments(ARG "" "NAME" "LINK;SOURCES;WHOLE" ${ARGN})
  if(ARG_WHOLE)
    message(FATAL_ERROR "sl_test(${ARG_NAME}): WHOLE is gone, nothing registers itself any more: put the "
                        "libraries in LINK and register the modules the test uses in a Registration.cpp "
                        "(see tests/support/Registration.h)")
  endif()
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${ARG_NAME} PRIVATE
    STUNTLINE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    STUNTLINE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  sl_warnings(${ARG_NAME})
  gtest_discover_tests(${ARG_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
