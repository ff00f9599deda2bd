list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/services/OrbelinSdkTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/services/PlayGameScriptTest.cpp)
