# The benchmark suite behind `make bench`: kc-bench-suite (the table),
# kc-bench-floor (bare SDL2 floors, no game code) and the present probe
# preloaded into the programs it measures.
add_library(kc-present-probe SHARED ${CMAKE_CURRENT_LIST_DIR}/PresentProbe.cpp)
# SDL's headers only: the probe calls SDL through what it looked up.
target_include_directories(kc-present-probe PRIVATE ${CMAKE_SOURCE_DIR}
  $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(kc-present-probe PRIVATE ${KC_WARNINGS})
target_link_libraries(kc-present-probe PRIVATE ${CMAKE_DL_LIBS})

add_executable(kc-bench-floor ${CMAKE_CURRENT_LIST_DIR}/floor_main.cpp ${CMAKE_CURRENT_LIST_DIR}/DrawLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AllocCounter.cpp)
target_include_directories(kc-bench-floor PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(kc-bench-floor PRIVATE ${KC_WARNINGS})
target_link_libraries(kc-bench-floor PRIVATE SDL2::SDL2)

# The runner of the programs whose peak memory a row reads: static, so that it
# is small and no preloaded library is loaded into it (sanitizers link no
# static program; their figures are not the ones that count).
add_executable(kc-bench-peak ${CMAKE_CURRENT_LIST_DIR}/peak_main.cpp)
target_compile_options(kc-bench-peak PRIVATE ${KC_WARNINGS})
if(NOT KC_SANITIZE AND NOT KC_TSAN)
  target_link_options(kc-bench-peak PRIVATE -static)
endif()

# The rendered ride, with the game's parts only (not the server's).
add_executable(kc-bench-ride
  ${CMAKE_CURRENT_LIST_DIR}/ride_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RideBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AllocCounter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawRecorder.cpp)
target_compile_options(kc-bench-ride PRIVATE ${KC_WARNINGS})
set(KC_BENCH_RIDE_PARTS ${KC_PARTS})
list(REMOVE_ITEM KC_BENCH_RIDE_PARTS verify server)
list(TRANSFORM KC_BENCH_RIDE_PARTS PREPEND kc_)
target_link_libraries(kc-bench-ride PRIVATE ${KC_BENCH_RIDE_PARTS} ${CMAKE_DL_LIBS})

add_executable(kc-bench-suite
  ${CMAKE_CURRENT_LIST_DIR}/suite_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AllocCounter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InProcessBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VerifyBench.cpp)
target_compile_options(kc-bench-suite PRIVATE ${KC_WARNINGS})
target_link_libraries(kc-bench-suite PRIVATE kc_all ${CMAKE_DL_LIBS})
target_compile_definitions(kc-bench-suite PRIVATE
  KC_BENCH_GAME="$<TARGET_FILE:kovan-cycling>"
  KC_BENCH_FLOOR="$<TARGET_FILE:kc-bench-floor>"
  KC_BENCH_PROBE="$<TARGET_FILE:kc-present-probe>"
  KC_BENCH_PEAK="$<TARGET_FILE:kc-bench-peak>"
  KC_BENCH_RIDE="$<TARGET_FILE:kc-bench-ride>"
  KC_BENCH_FIXED_LOG="${CMAKE_SOURCE_DIR}/bench/data/ride-158c0a5.draws.xz"
  KC_BENCH_SERVICES="$<TARGET_FILE:kovan-services>")
add_dependencies(kc-bench-suite kovan-cycling kc-bench-floor kc-present-probe kc-bench-peak kc-bench-ride kovan-services)
