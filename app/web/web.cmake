# The browser build of kovan-cycling (the "web" preset, `make web`): the
# program becomes kovan-cycling.js + .wasm + .worker.js, the content folder is
# packed into kovan-cycling.data, and the page (index.html) is copied beside
# them into KC_WEB_OUTPUT.
#
# Threads are real threads (pthreads over SharedArrayBuffer), so the page must
# be served cross-origin isolated (tools/web/serve.py does). A thread can only
# start on a worker made before, because a new worker loads only once the
# main thread returns to the browser, and the main thread may be waiting for
# that thread (a picture decode it needs now). The pool made with the page
# holds every thread that can run at once: the settings writer and the three
# simulated providers, and three picture fetches of four decoders each (the
# first frame's, a scene's later pictures, and the next one replacing it).
set(KC_WEB_OUTPUT "${CMAKE_BINARY_DIR}/web" CACHE PATH "Where the page and its files are written")

set_target_properties(kovan-cycling PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KC_WEB_OUTPUT}")

# Every content file is a link input, so a changed picture repacks the data.
file(GLOB_RECURSE KC_WEB_CONTENT CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set(KC_WEB_PRE_JS "${CMAKE_SOURCE_DIR}/platform/store/BrowserStorage.js")
# After the storage: it gates the storage's copies to IndexedDB to one tab.
set(KC_WEB_LOCK_JS "${CMAKE_SOURCE_DIR}/platform/store/BrowserFolderLock.js")
set_property(TARGET kovan-cycling APPEND PROPERTY LINK_DEPENDS ${KC_WEB_CONTENT} ${KC_WEB_PRE_JS} ${KC_WEB_LOCK_JS})

target_link_options(kovan-cycling PRIVATE
  -pthread
  "SHELL:-s PTHREAD_POOL_SIZE=16"
  # The memory starts at 64 MiB and grows as the canvas needs: pictures are
  # drawn at the canvas's size, so a ride's heap peaks at about 41 MiB in a
  # 1280x720 canvas, 63 MiB on a phone at three device pixels a point and
  # 190 MiB in a 3840x2160 one (bench/web, docs/browser.md). Growth with threads
  # makes the JavaScript side check for a moved heap at each access; that cost
  # measured within the noise of the page's frame (docs/browser.md says how much).
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s MAXIMUM_MEMORY=1073741824"
  -Wno-pthreads-mem-growth
  "SHELL:-s ENVIRONMENT=web,worker"
  "SHELL:-s EXIT_RUNTIME=0"
  "SHELL:-s MIN_WEBGL_VERSION=1"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency,ccall]"
  "SHELL:-s EXPORTED_FUNCTIONS=[_main,_kc_command,_kc_notice,_kc_page_leaving,_kc_memory_top,_kc_memory_size,_kc_presents]"
  # JavaScript helpers SDL's audio calls (emscripten's own SDL port adds them too).
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/app/web/library_funcs.json"
  "SHELL:--pre-js ${KC_WEB_PRE_JS}"
  "SHELL:--pre-js ${KC_WEB_LOCK_JS}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/content/ASSETS.md")

# The page itself, copied whenever it changes.
add_custom_command(OUTPUT "${KC_WEB_OUTPUT}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/app/web/index.html" "${KC_WEB_OUTPUT}/index.html"
  DEPENDS "${CMAKE_SOURCE_DIR}/app/web/index.html"
  VERBATIM)
add_custom_target(kc-web-page ALL DEPENDS "${KC_WEB_OUTPUT}/index.html")
