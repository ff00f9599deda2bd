list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/platform/store/SettingsJournalTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/store/SettingsStoreTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/store/SettingsFormatTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/store/DataFolderTest.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/platform/store/SettingsFormatTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "KC_STORE_FIXTURES=\"${CMAKE_SOURCE_DIR}/tests/platform/store/fixtures\"")
