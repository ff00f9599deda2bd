list(APPEND KC_GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnimationController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrontendClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainMenuManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShopLooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Upgrade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/change.cpp
  ${CMAKE_CURRENT_LIST_DIR}/enableDisable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/homepageprogressbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sampleupgradeScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/select_lvl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/upgradeController.cpp)
