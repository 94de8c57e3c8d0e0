add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp)
target_link_libraries(render_bench PRIVATE sl_render sl_core benchmark::benchmark)
sl_warnings(render_bench)
