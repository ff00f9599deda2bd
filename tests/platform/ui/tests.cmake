list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/platform/ui/NoticeLineTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/ui/OverlayInputTest.cpp)
