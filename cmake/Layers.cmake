# skarnvld_layer(<target> [SOURCES <folder>] [EXCLUDE <file>...] SEES <path>...
#                [LINKS <target>...])
#
# One layer of the house: a static library of <folder>/*.cpp but the files
# EXCLUDE names (an interface library when it has no sources) whose include
# root holds only what the layer may see.  The root, build/layers/<target>, is made of links to the
# source folders (or single headers) named by SEES, so an #include "game/..."
# in a layer that does not see game/ finds no file and fails to build.  Every
# header of <folder> is also compiled alone against that root
# (<target>_verify_interface_header_sets, part of every build), so a header
# no source of its layer includes is held to the same rule.
#
# Includes are always written from the top of the tree ("door/session.h"):
# a folder never includes its own headers by a bare name, and no include
# names "..", which would step out of the root to a folder the layer may
# not see (skarnvld_refuse_dotdot, checked before the target builds).
function(skarnvld_refuse_dotdot target)
  set(list ${CMAKE_BINARY_DIR}/layers/${target}.files)
  set(stamp ${CMAKE_BINARY_DIR}/layers/${target}.no-dotdot)
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  list(JOIN files "\n" text)
  file(WRITE ${list} "${text}\n")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/NoDotDot.cmake
    DEPENDS ${files} ${list} ${CMAKE_SOURCE_DIR}/cmake/NoDotDot.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_no_dotdot DEPENDS ${stamp})
  add_dependencies(${target} ${target}_no_dotdot)
endfunction()

function(skarnvld_layer target)
  cmake_parse_arguments(LAYER "" "SOURCES" "SEES;LINKS;EXCLUDE" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  foreach(path ${LAYER_SEES})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()

  set(sources)
  set(headers)
  if(LAYER_SOURCES)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${LAYER_SOURCES}/*.cpp)
    foreach(file ${LAYER_EXCLUDE})
      list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${file})
    endforeach()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${LAYER_SOURCES}/*.h)
    list(TRANSFORM headers REPLACE "^${CMAKE_SOURCE_DIR}/" "${root}/")
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${root})
  if(headers)
    target_sources(${target} ${scope} FILE_SET HEADERS BASE_DIRS ${root} FILES ${headers})
    set_target_properties(${target} PROPERTIES VERIFY_INTERFACE_HEADER_SETS ON)
  endif()
  if(LAYER_LINKS)
    target_link_libraries(${target} ${scope} ${LAYER_LINKS})
  endif()
  if(LAYER_SOURCES)
    file(GLOB own CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${LAYER_SOURCES}/*.cpp
         ${CMAKE_SOURCE_DIR}/${LAYER_SOURCES}/*.h)
    skarnvld_refuse_dotdot(${target} ${own})
  endif()
endfunction()
