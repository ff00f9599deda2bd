list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/run/ride/PickupsTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/run/ride/CrashFlowTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/run/ride/ControlsTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/run/ride/DistanceTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/run/ride/VideoOfferTest.cpp)
