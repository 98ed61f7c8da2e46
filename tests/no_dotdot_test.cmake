# cmake -DCHECK=<cmake/NoDotDot.cmake> -DSCRATCH=<folder> -P no_dotdot_test.cmake
#
# The build's refusal of includes that name "..": each case is a file the
# check reads, and whether the check refuses it.
set(cases
  "refused|#include \"../sysop/tools.h\""
  "refused|#include \"platform/../game/random.h\""
  "refused|  #  include <door/../game/state.h>"
  "taken|#include \"door/output.h\""
  "taken|// ../sysop/tools.h is named in a comment, not included"
  "taken|#include <string>")
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(n 0)
set(failed "")
foreach(case ${cases})
  math(EXPR n "${n} + 1")
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} want)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${case}" ${from} -1 line)
  file(WRITE "${SCRATCH}/case${n}.cpp" "// a source of a layer\n${line}\nint f();\n")
  file(WRITE "${SCRATCH}/case${n}.list" "${SCRATCH}/case${n}.cpp\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIST=${SCRATCH}/case${n}.list -DSTAMP=${SCRATCH}/case${n}.stamp
                          -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0 AND EXISTS "${SCRATCH}/case${n}.stamp")
    set(got taken)
  else()
    set(got refused)
  endif()
  if(NOT got STREQUAL want)
    string(APPEND failed "\n  ${line}: ${got}, not ${want}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the include check answered wrongly:${failed}")
endif()
