# The replay of rides for kovan-services: the game's own simulation, headless.
list(APPEND KC_VERIFY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReplayServicesClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RideReplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScratchFolder.cpp)
