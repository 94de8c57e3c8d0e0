# The driver table: every level driven by people-like drivers (a measured run, not a benchmark).
add_executable(noisy_drivers ${CMAKE_CURRENT_LIST_DIR}/noisy_drivers.cpp)
target_link_libraries(noisy_drivers PRIVATE sl_game sl_content sl_ui sl_render sl_audio sl_physics sl_vehicle sl_ads sl_props
                      sl_adsdk sl_automation sl_input)
sl_warnings(noisy_drivers)
