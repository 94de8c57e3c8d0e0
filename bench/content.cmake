add_executable(content_bench ${CMAKE_CURRENT_LIST_DIR}/content_bench.cpp)
target_link_libraries(content_bench PRIVATE sl_content benchmark::benchmark)
sl_warnings(content_bench)
