list(APPEND KC_APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Autoplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentChecker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LargeBuffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnlineServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TempFolder.cpp)
