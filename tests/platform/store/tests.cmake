list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/platform/store/SettingsJournalTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/store/SettingsStoreTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/store/DataFolderTest.cpp)
