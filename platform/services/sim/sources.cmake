list(APPEND KC_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AdScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BannerStrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameServicesFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameServicesReports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameServicesScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OffGameServicesClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProviderThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimGameServicesClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimLumariAds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimLumariBanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimLumariInterstitial.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimLumariRewardedVideo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimVireoAds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimulatedServices.cpp)
