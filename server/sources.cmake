# The server's library (everything but main), its schema built in, and the
# kovan-services program. Included from CMakeLists.txt.
list(APPEND KC_SERVER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AchievementRoutes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Catalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionPool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LeaderboardRoutes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkRoutes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Migrations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NameRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PgConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerRoutes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerStanding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Reply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequestGate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveRoutes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScoreVerifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScoreBoard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Secrets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServiceServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedRateLimiter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqliteConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StaticFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreOpener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TokenBucketLimiter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Transaction.cpp)
