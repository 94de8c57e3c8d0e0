add_executable(physics_bench ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp)
target_link_libraries(physics_bench PRIVATE sl_vehicle sl_physics sl_dep_bullet benchmark::benchmark)
sl_warnings(physics_bench)
