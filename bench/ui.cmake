add_executable(ui_bench ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp)
target_link_libraries(ui_bench PRIVATE sl_ui sl_input sl_render sl_core benchmark::benchmark)
sl_warnings(ui_bench)
