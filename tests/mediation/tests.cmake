list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/mediation/OrbelinSdkTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/mediation/PlayGameScriptTest.cpp)
