list(APPEND KC_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Animator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameSignature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlyphStamps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Letterbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParticleField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureBudget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureFetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PixelCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PngEncoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenCanvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextRaster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextureCache.cpp)
