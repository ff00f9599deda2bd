list(APPEND KC_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EventInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlDriverWarmUp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeadlessRunner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LastSave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuitSignals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptExecutor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoftwareGl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowPlace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowRunner.cpp)
# The browser backend exists only in the WebAssembly build.
if(EMSCRIPTEN)
  list(APPEND KC_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/BrowserRunner.cpp)
endif()
