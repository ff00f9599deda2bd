include(${CMAKE_CURRENT_LIST_DIR}/ride.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/world.cmake OPTIONAL)
