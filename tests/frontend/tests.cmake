list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/frontend/FrontendScreensTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/frontend/UpgradeShopTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/frontend/LoadingAndSlideshowTest.cpp)
