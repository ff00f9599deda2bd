list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/saved/SavedKeysTest.cpp)
