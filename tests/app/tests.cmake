list(APPEND KC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BackAndLeaveTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentCheckerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeterminismTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GalleryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstallTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnlineServicesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerFlowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReplayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowFrameTest.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/OnlineServicesTest.cpp PROPERTIES COMPILE_DEFINITIONS
  "KCS_SERVICES_BINARY=\"$<TARGET_FILE:kovan-services>\"")
