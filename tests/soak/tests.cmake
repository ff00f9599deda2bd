list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/soak/ProviderHandOffTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/soak/SoakRide.cpp
  ${CMAKE_SOURCE_DIR}/tests/soak/SoakTest.cpp)
