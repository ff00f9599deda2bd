list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/run/world/MoversTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/run/world/TimerTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/run/world/SpawnerTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/run/world/RideSceneTest.cpp)
