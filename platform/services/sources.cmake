list(APPEND KC_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesAutomation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/AdScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/BannerStrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/GameServicesClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/GameServicesScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/LumariAds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/LumariBanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/LumariInterstitial.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/LumariRewardedVideo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/ProviderThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/VireoAds.cpp)
