list(APPEND KC_BENCH_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bare_floor.cpp)
