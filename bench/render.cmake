add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp
  ${sl_allocation_counter})
target_link_libraries(render_bench PRIVATE sl_render sl_core benchmark::benchmark)
sl_warnings(render_bench)
