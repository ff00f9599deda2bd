list(APPEND KC_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AdScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BannerStrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameServicesClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameServicesScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LumariAds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LumariBanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LumariInterstitial.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LumariRewardedVideo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProviderThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesAutomation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VireoAds.cpp)
