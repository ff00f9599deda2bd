list(APPEND KC_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JsonTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneLoaderTest.cpp)
