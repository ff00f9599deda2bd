# The browser build of kovan-cycling (the "web" and "web-nothreads" presets):
# the program becomes a .js and a .wasm (and, on threads, a .worker.js) in
# KC_WEB_OUTPUT. The page around it (index.html, its script, the packed
# content, the icons, the manifest and the service worker) is put together
# from both builds by tools/web/package.py (`make web`).
#
# KC_WEB_THREADS chooses the build. With threads (kovan-cycling.js), they are
# real threads (pthreads over SharedArrayBuffer), which browsers give only to
# a cross-origin isolated page. A thread can only start on a worker made
# before, because a new worker loads only once the main thread returns to the
# browser, and the main thread may be waiting for that thread (a picture
# decode it needs now). The pool made with the page holds every thread that
# can run at once: the settings writer and the three simulated providers, and
# three picture fetches of four decoders each (the first frame's, a scene's
# later pictures, and the next one replacing it). Without threads
# (kovan-cycling-nothreads.js) the page plays on any host; that work runs on
# the main loop between frames (platform/core/Threads.h).
option(KC_WEB_THREADS "The browser build runs on threads (needs a cross-origin isolated page)" ON)
set(KC_WEB_OUTPUT "${CMAKE_BINARY_DIR}/web" CACHE PATH "Where the program's .js and .wasm are written")

if(KC_WEB_THREADS)
  set(kc_web_name kovan-cycling)
else()
  set(kc_web_name kovan-cycling-nothreads)
endif()
set_target_properties(kovan-cycling PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${KC_WEB_OUTPUT}" OUTPUT_NAME ${kc_web_name})

set(KC_WEB_PRE_JS "${CMAKE_SOURCE_DIR}/platform/store/BrowserStorage.js")
# After the storage: it gates the storage's copies to IndexedDB to one tab.
set(KC_WEB_LOCK_JS "${CMAKE_SOURCE_DIR}/platform/store/BrowserFolderLock.js")
set_property(TARGET kovan-cycling APPEND PROPERTY LINK_DEPENDS ${KC_WEB_PRE_JS} ${KC_WEB_LOCK_JS})

if(KC_WEB_THREADS)
  target_link_options(kovan-cycling PRIVATE -pthread "SHELL:-s PTHREAD_POOL_SIZE=16" -Wno-pthreads-mem-growth)
endif()
target_link_options(kovan-cycling PRIVATE
  # The memory starts at 64 MiB and grows as the canvas needs: pictures are
  # drawn at the canvas's size, so a ride's heap peaks at about 41 MiB in a
  # 1280x720 canvas, 63 MiB on a phone at three device pixels a point and
  # 190 MiB in a 3840x2160 one (bench/web, docs/browser.md). Growth with threads
  # makes the JavaScript side check for a moved heap at each access; that cost
  # measured within the noise of the page's frame (docs/browser.md says how much).
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s MAXIMUM_MEMORY=1073741824"
  "SHELL:-s ENVIRONMENT=web,worker"
  "SHELL:-s EXIT_RUNTIME=0"
  "SHELL:-s MIN_WEBGL_VERSION=1"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  # The content comes packed beside the program (kovan-cycling.data, loaded
  # by its own script, one file for both builds), so the file system is kept
  # with what that script calls.
  "SHELL:-s FORCE_FILESYSTEM=1"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency,ccall,FS_createPath,FS_createDataFile,FS_createPreloadedFile]"
  "SHELL:-s EXPORTED_FUNCTIONS=[_main,_kc_command,_kc_back,_kc_notice,_kc_page_leaving,_kc_memory_top,_kc_memory_size,_kc_presents]"
  # JavaScript helpers SDL's audio calls (emscripten's own SDL port adds them too).
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/app/web/library_funcs.json"
  "SHELL:--pre-js ${KC_WEB_PRE_JS}"
  "SHELL:--pre-js ${KC_WEB_LOCK_JS}")
