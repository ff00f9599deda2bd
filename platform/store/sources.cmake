list(APPEND KC_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataFolderLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MemorySettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsJournal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsStore.cpp)
