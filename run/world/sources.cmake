list(APPEND KC_GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WorldClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpeedSchedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MoverSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/forGroundMove.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BillBoardMove.cpp
  ${CMAKE_CURRENT_LIST_DIR}/regenratelayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/moreObstacle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Enemyrun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thiefrun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ladulalRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rotate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextOnSpotScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/megnet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Enemy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bybydestroyScript.cpp)
