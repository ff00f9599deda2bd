list(APPEND KC_GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Coin_Genrator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Continuefromhereprogressbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Hanuman_jump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hanumn_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/major_distance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progressbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RideClasses.cpp)
