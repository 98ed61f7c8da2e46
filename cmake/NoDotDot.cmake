# cmake -DLIST=<file> -DSTAMP=<file> -P NoDotDot.cmake
#
# Fails when a source or header named in LIST (one path a line) includes a
# path with a ".." in it: "../sysop/tools.h" or "platform/../game/random.h"
# would reach past the layer's include root (cmake/Layers.cmake) into a
# folder the layer may not see.  Touches STAMP when every file is clean.
file(STRINGS "${LIST}" files)
set(found "")
foreach(file ${files})
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*\\.\\.")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "an include may not name \"..\": write it from the top of the tree (\"door/session.h\"), "
                      "and only from a folder the layer sees:${found}")
endif()
file(TOUCH "${STAMP}")
