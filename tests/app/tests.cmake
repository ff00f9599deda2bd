list(APPEND KC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BackAndLeaveTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentCheckerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeterminismTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GalleryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstallTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerFlowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReplayTest.cpp)
