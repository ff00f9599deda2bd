list(APPEND KC_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CloudSave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DurableFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetGameServicesClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetServicesScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Outbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesAccount.cpp)
if(EMSCRIPTEN)
  list(APPEND KC_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/FetchTransport.cpp)
else()
  list(APPEND KC_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/CurlTransport.cpp)
endif()
