add_executable(core_bench ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp ${sl_allocation_counter})
target_link_libraries(core_bench PRIVATE sl_core benchmark::benchmark)
sl_warnings(core_bench)
