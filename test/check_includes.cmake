# Fails when a window-free file of the lower subsystems (common, link,
# params, platform; their ui/ folders excepted) includes a header of a higher
# one (mainwin, device, graphs, valvetests). Run by CTest as "include_direction".
#   cmake -DSRC_DIR=<src folder> -P check_includes.cmake
file(GLOB_RECURSE lower_files
  ${SRC_DIR}/common/*.h ${SRC_DIR}/common/*.cpp ${SRC_DIR}/link/*.h ${SRC_DIR}/link/*.cpp
  ${SRC_DIR}/params/*.h ${SRC_DIR}/params/*.cpp ${SRC_DIR}/platform/*.h ${SRC_DIR}/platform/*.cpp)
set(offences "")
foreach(f IN LISTS lower_files)
  if(f MATCHES "/ui/")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](mainwin|device|graphs|valvetests)/")
  foreach(l IN LISTS lines)
    file(RELATIVE_PATH rel ${SRC_DIR} ${f})
    string(APPEND offences "  ${rel}: ${l}\n")
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "Upward includes below the window library:\n${offences}")
endif()
message(STATUS "include direction: ok")
