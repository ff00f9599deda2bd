list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/platform/render/PictureFetchTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/render/PixelCopyTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/render/ScreenshotTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/render/TextRasterTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/render/TextureCacheTest.cpp)
