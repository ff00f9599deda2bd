list(APPEND KC_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ServicesAutomation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesConfig.cpp)
