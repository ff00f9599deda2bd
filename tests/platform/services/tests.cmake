list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/platform/services/CloudSaveTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/services/CurlTransportTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/services/ProviderThreadTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/services/ServicesConfigTest.cpp)
