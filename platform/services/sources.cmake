list(APPEND KC_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/OffLumariAds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OffVireoAds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesAutomation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesConfig.cpp)
