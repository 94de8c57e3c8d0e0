add_executable(game_bench ${CMAKE_CURRENT_LIST_DIR}/game_bench.cpp ${sl_allocation_counter})
target_link_libraries(game_bench PRIVATE sl_game sl_content sl_ui sl_render sl_audio sl_physics sl_vehicle sl_ads sl_props
                      sl_adsdk benchmark::benchmark)
sl_warnings(game_bench)
