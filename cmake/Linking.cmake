# How the shipped programs are linked.  A busy board runs hundreds of idle
# nodes at once, and what each node costs of its own is mostly the pages the
# dynamic loader writes: every shared library brings its relocated data, its
# global offset table and a few pages of bookkeeping, whether the node uses
# the library or not.  So the C++ runtime and libtelnet are linked into the
# programs, and only the parts they use (each function and datum in a section
# of its own, the unused ones dropped by the linker).  The C library and
# ncursesw stay shared: Debian wants them so (they are patched on their own,
# and lintian refuses embedded copies of ncurses).  zlib, which libtelnet
# would bring, is not linked at all: the door refuses compression
# (platform/telnet.cpp).
#
# The hardening stays whatever the build flags say (Debian's LDFLAGS add to
# these): position-independent executables, read-only relocations, every
# symbol bound at start.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# The sanitizer and fuzz builds link as the compiler does by default: their
# runtimes expect the shared C++ runtime.
option(SKARNVLD_LEAN_LINK "Link the C++ runtime and libtelnet into the programs" ON)
set(SKARNVLD_LEAN OFF)
if(SKARNVLD_LEAN_LINK AND NOT SKARNVLD_SANITIZE AND NOT SKARNVLD_FUZZ)
  set(SKARNVLD_LEAN ON)
endif()

# libtelnet, as the programs link it: the archive in a lean build (its
# zlib calls are answered by platform/telnet.cpp, which refuses
# compression), the shared library otherwise.
if(SKARNVLD_LEAN)
  find_library(SKARNVLD_TELNET_ARCHIVE NAMES libtelnet.a HINTS ${TELNET_LIBRARY_DIRS} REQUIRED)
  add_library(skarnvld_telnet INTERFACE)
  target_include_directories(skarnvld_telnet INTERFACE ${TELNET_INCLUDE_DIRS})
  target_link_libraries(skarnvld_telnet INTERFACE ${SKARNVLD_TELNET_ARCHIVE})
  # No program reads errno after arithmetic, and without it the compilers
  # round (lrint) inline rather than load the maths library for it.
  add_compile_options(-ffunction-sections -fdata-sections -fno-math-errno)
else()
  add_library(skarnvld_telnet INTERFACE)
  target_link_libraries(skarnvld_telnet INTERFACE PkgConfig::TELNET)
endif()

# The link of a shipped program.
function(skarnvld_lean_link target)
  if(SKARNVLD_LEAN)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc
      LINKER:--gc-sections LINKER:--as-needed LINKER:-z,relro LINKER:-z,now)
  endif()
endfunction()
