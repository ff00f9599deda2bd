# kovan-services: its API on SQLite and PostgreSQL, its edges, and the program
# itself (flags, failures, a SIGKILL under writes). Included from
# tests/CMakeLists.txt before kc-tests exists.
list(APPEND KC_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/server/ServerApiTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/ServerEdgesTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/ServerProcessTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/RideVerifyTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/VerifyProcessTest.cpp)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/server/ServerApiTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/ServerEdgesTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/ServerProcessTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/RideVerifyTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/server/VerifyProcessTest.cpp
  PROPERTIES COMPILE_DEFINITIONS
  "KCS_SERVICES_BINARY=\"$<TARGET_FILE:kovan-services>\";KCS_TEST_CATALOG=\"${CMAKE_SOURCE_DIR}/content/config/identifiers.json\";KC_CONTENT_DIR=\"${CMAKE_SOURCE_DIR}/content\"")
cmake_language(DEFER CALL add_dependencies kc-tests kovan-services)
