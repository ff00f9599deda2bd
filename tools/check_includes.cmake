# Checks every quoted #include of the tree against the parts table in
# cmake/Layers.cmake: a file may include its own part's folders and the parts
# its part uses (a header only the PUBLIC ones). Run as
#   cmake -DKC_ROOT=<source dir> -P tools/check_includes.cmake
# (the configure step and the include-rule test both do); it fails listing
# every include that breaks the rule.
if(NOT KC_ROOT)
  get_filename_component(KC_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include(${KC_ROOT}/cmake/Layers.cmake)

# The folder of an include path: "platform/render/Renderer.h" -> "platform/render".
function(kc_folder_of path out)
  get_filename_component(dir "${path}" DIRECTORY)
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

set(problems "")
set(checked 0)
foreach(part IN LISTS KC_PARTS)
  set(public_folders ${KC_PART_${part}_FOLDERS})
  foreach(dep IN LISTS KC_PART_${part}_PUBLIC)
    list(APPEND public_folders ${KC_PART_${dep}_FOLDERS})
  endforeach()
  set(all_folders ${public_folders})
  foreach(dep IN LISTS KC_PART_${part}_PRIVATE)
    list(APPEND all_folders ${KC_PART_${dep}_FOLDERS})
  endforeach()
  foreach(folder IN LISTS KC_PART_${part}_FOLDERS)
    file(GLOB files RELATIVE ${KC_ROOT} ${KC_ROOT}/${folder}/*.h ${KC_ROOT}/${folder}/*.cpp)
    foreach(file IN LISTS files)
      math(EXPR checked "${checked} + 1")
      if(file MATCHES "\\.h$")
        set(allowed ${public_folders})
        set(kind "a header of ${part}")
      else()
        set(allowed ${all_folders})
        set(kind "${part}")
      endif()
      file(STRINGS ${KC_ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
        kc_folder_of("${inc}" dir)
        if(dir STREQUAL "")
          continue()  # a file of the same folder, by its bare name
        endif()
        list(FIND allowed "${dir}" at)
        if(at EQUAL -1)
          string(APPEND problems "\n  ${file}: includes \"${inc}\", but ${kind} may not use ${dir}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Include rule broken (see cmake/Layers.cmake):${problems}")
endif()
message(STATUS "Include rule: ${checked} files checked")
