list(APPEND KC_GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KovanCyclingAdv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrbelinSdk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayGameScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesClasses.cpp)
