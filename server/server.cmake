# kovan-services: the library kc_server (its part of cmake/Layers.cmake), the
# migrations built into it, and the program. Included from CMakeLists.txt after
# the game's parts.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KCS_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(KCS_PQ REQUIRED IMPORTED_TARGET libpq)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)

set(KC_VERIFY_SOURCES "")
include(${CMAKE_SOURCE_DIR}/server/verify/sources.cmake)
kc_part(verify ${KC_VERIFY_SOURCES})

set(KC_SERVER_SOURCES "")
include(${CMAKE_SOURCE_DIR}/server/sources.cmake)
file(GLOB kcs_migrations CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/migrations/*.sql)
set(kcs_embedded ${CMAKE_BINARY_DIR}/server/MigrationFiles.cpp)
add_custom_command(OUTPUT ${kcs_embedded}
  COMMAND ${CMAKE_COMMAND} -DKC_MIGRATIONS=${CMAKE_SOURCE_DIR}/server/migrations -DKC_OUT=${kcs_embedded}
          -P ${CMAKE_SOURCE_DIR}/server/EmbedMigrations.cmake
  DEPENDS ${kcs_migrations} ${CMAKE_SOURCE_DIR}/server/EmbedMigrations.cmake
  COMMENT "Building the migrations into kovan-services")
kc_part(server ${KC_SERVER_SOURCES} ${kcs_embedded})
target_link_libraries(kc_server PUBLIC PkgConfig::KCS_HTTPLIB nlohmann_json::nlohmann_json Threads::Threads
  PRIVATE PkgConfig::KCS_PQ SQLite::SQLite3 OpenSSL::Crypto)
target_compile_definitions(kc_server PUBLIC KCS_VERSION="${PROJECT_VERSION}")

add_executable(kovan-services ${CMAKE_SOURCE_DIR}/server/main.cpp)
target_compile_options(kovan-services PRIVATE ${KC_WARNINGS})
target_link_libraries(kovan-services PRIVATE kc_server)
target_compile_definitions(kovan-services PRIVATE
  KCS_SOURCE_CONTENT="${CMAKE_SOURCE_DIR}/content"
  KCS_INSTALL_CONTENT="${CMAKE_INSTALL_PREFIX}/share/kovan-cycling/content")
install(TARGETS kovan-services RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
