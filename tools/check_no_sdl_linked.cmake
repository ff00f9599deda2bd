# Fails when the program given as KC_BINARY names an SDL library among the
# libraries it is linked to (the dynamic section's NEEDED entries): it loads
# them when first used (app/LazyLibraries.cpp), and a function of theirs that
# the program calls without a forwarder there links the library again. Run as
#   cmake -DKC_BINARY=<program> -P tools/check_no_sdl_linked.cmake
execute_process(COMMAND readelf -d ${KC_BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${KC_BINARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
set(sdl "")
foreach(entry IN LISTS needed)
  if(entry MATCHES "libSDL2")
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" lib "${entry}")
    list(APPEND sdl ${lib})
  endif()
endforeach()
list(LENGTH needed count)
if(count EQUAL 0)
  message(FATAL_ERROR "${KC_BINARY} lists no libraries at all: not the program expected")
endif()
if(sdl)
  message(FATAL_ERROR "${KC_BINARY} is linked to ${sdl} at start: a function of theirs it calls has no "
                      "forwarder in app/LazyLibraries.cpp (nm -D --undefined-only lists them)")
endif()
message(STATUS "${count} libraries linked at start, no SDL library among them")
