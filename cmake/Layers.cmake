# skarnvld_layer(<target> [SOURCES <folder>] SEES <path>... [LINKS <target>...])
#
# One layer of the house: a static library of <folder>/*.cpp (an interface
# library when it has no sources) whose include root holds only what the
# layer may see.  The root, build/layers/<target>, is made of links to the
# source folders (or single headers) named by SEES, so an #include "game/..."
# in a layer that does not see game/ finds no file and fails to build.  Every
# header of <folder> is also compiled alone against that root
# (<target>_verify_interface_header_sets, part of every build), so a header
# no source of its layer includes is held to the same rule.
#
# Includes are always written from the top of the tree ("door/session.h"):
# a folder never includes its own headers by a bare name.
function(skarnvld_layer target)
  cmake_parse_arguments(LAYER "" "SOURCES" "SEES;LINKS" ${ARGN})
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
endfunction()
