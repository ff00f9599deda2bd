list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/platform/backend/EndingTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/backend/GlDriverWarmUpTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/backend/SoftwareGlTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/backend/WindowPlaceTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/backend/WindowRunnerTest.cpp)
