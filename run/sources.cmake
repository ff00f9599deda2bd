include(${CMAKE_CURRENT_LIST_DIR}/ride.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/world.cmake)
