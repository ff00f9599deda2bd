# Reliability: the store kill campaign, the fuzz corpus replay, the tables of
# bad inputs and hostile files, copies sharing a folder and full disks.
# Included from tests/CMakeLists.txt before kc-tests exists, so the links to
# kc-tests are made at the end of that folder.
list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/reliability/StoreKillTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/reliability/FuzzReplayTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/reliability/BadInputTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/reliability/HostileFilesTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/reliability/SharedFolderTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/reliability/FullDiskTest.cpp
  ${CMAKE_SOURCE_DIR}/fuzz/FuzzEntries.cpp)

# The process the kill campaign kills.
add_executable(kc-store-child ${CMAKE_SOURCE_DIR}/tests/reliability/StoreChild.cpp)
target_compile_options(kc-store-child PRIVATE ${KC_WARNINGS})
target_link_libraries(kc-store-child PRIVATE kc_store)

set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/reliability/StoreKillTest.cpp
                            ${CMAKE_SOURCE_DIR}/tests/reliability/SharedFolderTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "KC_STORE_CHILD=\"$<TARGET_FILE:kc-store-child>\"")
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/reliability/FuzzReplayTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "KC_FUZZ_DIR=\"${CMAKE_SOURCE_DIR}/fuzz\"")
cmake_language(DEFER CALL add_dependencies kc-tests kc-store-child)
