# Install rules and the Debian package.
#
# Under /usr (the package) and /usr/local (a sysop's own "cmake --install")
# the layout is Debian's for games: programs in PREFIX/games, the data every
# game directory needs in PREFIX/share/games/skarnvld.  Any other prefix gets
# the plain GNU layout (CMAKE_INSTALL_BINDIR, share/skarnvld) unless
# SKARNVLD_GAMES_LAYOUT says otherwise.
include(GNUInstallDirs)
set(SKARNVLD_VERSION 4.1)

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  set(games_layout_default ON)
else()
  set(games_layout_default OFF)
endif()
option(SKARNVLD_GAMES_LAYOUT "Install programs to games/ and data to share/games/" ${games_layout_default})
if(SKARNVLD_GAMES_LAYOUT)
  set(SKARNVLD_INSTALL_BINDIR games)
  set(SKARNVLD_INSTALL_DATADIR share/games/skarnvld)
else()
  set(SKARNVLD_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(SKARNVLD_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/skarnvld)
endif()
set(SKARNVLD_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/skarnvld)
# Programs only the door itself starts (skarnvld-console).
if(SKARNVLD_GAMES_LAYOUT)
  set(SKARNVLD_INSTALL_LIBEXECDIR lib/games/skarnvld)
else()
  set(SKARNVLD_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/skarnvld)
endif()
set(SKARNVLD_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR}/man6)

install(TARGETS skarnvld sk40to41 RUNTIME DESTINATION ${SKARNVLD_INSTALL_BINDIR})
install(TARGETS skarnvld-console RUNTIME DESTINATION ${SKARNVLD_INSTALL_LIBEXECDIR})
# The door finds skarnvld-console by its own place, under any prefix.
file(RELATIVE_PATH SKARNVLD_CONSOLE_FROM_BIN /${SKARNVLD_INSTALL_BINDIR} /${SKARNVLD_INSTALL_LIBEXECDIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/programs/console_exec.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS SKARNVLD_CONSOLE_FROM_BIN="${SKARNVLD_CONSOLE_FROM_BIN}")
if(TARGET skarnvld-monitor)
  install(TARGETS skarnvld-monitor RUNTIME DESTINATION ${SKARNVLD_INSTALL_BINDIR})
endif()
if(TARGET skarnvld-league)
  install(TARGETS skarnvld-league RUNTIME DESTINATION ${SKARNVLD_INSTALL_BINDIR})
endif()
# The text-library compiler, for sysops who change the game's texts; a plain
# "slbc" beside other programs would say nothing about whose it is.
install(PROGRAMS $<TARGET_FILE:slbc> DESTINATION ${SKARNVLD_INSTALL_BINDIR} RENAME skarnvld-slbc)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SKARNVLD_INSTALL_BINDIR}/skarnvld-slbc\")
  endif()")

# skarnvld-mkgame finds the data by its own place, so the same script works
# under any prefix, and from a package unpacked into a scratch root.
file(RELATIVE_PATH SKARNVLD_DATA_FROM_BIN
     /${SKARNVLD_INSTALL_BINDIR} /${SKARNVLD_INSTALL_DATADIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/skarnvld-mkgame.in ${CMAKE_BINARY_DIR}/skarnvld-mkgame @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/skarnvld-mkgame DESTINATION ${SKARNVLD_INSTALL_BINDIR})

install(FILES ${GAME_DATA_OUTPUTS} ${CMAKE_SOURCE_DIR}/data/messages.txt
        DESTINATION ${SKARNVLD_INSTALL_DATADIR})

# Manual pages, compressed as Debian wants them; every page in docs/man.
file(GLOB SKARNVLD_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.6)
set(compressed_pages)
foreach(page ${SKARNVLD_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  set(out ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n < ${page} > ${out}
    DEPENDS ${page} VERBATIM)
  list(APPEND compressed_pages ${out})
endforeach()
add_custom_target(manpages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${SKARNVLD_INSTALL_MANDIR})

# Documentation for sysops: the README, the guides, an example login program
# for telnetd, the copyright and the changelog that Debian asks every package
# to carry.
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9n < ${CMAKE_CURRENT_LIST_DIR}/changelog > ${changelog}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
# The sysop's guides (docs/ also holds notes for developers, which stay out).
set(SKARNVLD_GUIDES installing game-directory multinode synchronet enigma mystic wwiv getty-telnetd league web)
list(TRANSFORM SKARNVLD_GUIDES PREPEND ${CMAKE_SOURCE_DIR}/docs/)
list(TRANSFORM SKARNVLD_GUIDES APPEND .md)
# Installed, the README sits beside the guides, which the source tree keeps
# in docs/: its links lose that folder.
file(READ ${CMAKE_SOURCE_DIR}/README.md readme)
string(REPLACE "](docs/" "](" readme "${readme}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/README.md "${readme}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.md ${SKARNVLD_GUIDES}
              ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog}
        DESTINATION ${SKARNVLD_INSTALL_DOCDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/docs/examples/skarnvld-telnet-login
        DESTINATION ${SKARNVLD_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/docs/examples/league/binkd.conf.in
        DESTINATION ${SKARNVLD_INSTALL_DOCDIR}/examples/league)

# The Debian package, from these same rules (see packaging/README.md).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skarnvld)
set(CPACK_PACKAGE_VERSION ${SKARNVLD_VERSION})
set(CPACK_PACKAGE_CONTACT "Skarnvolden maintainers <maintainers@users.noreply.c-seed-41b1daed.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Higher/Lower card game door for bulletin board systems")
# CPack puts the summary first and indents these lines itself; an empty
# line becomes the paragraph break.
set(CPACK_PACKAGE_DESCRIPTION
"The Skarnvolden Card Game is a door game in the classic style: a board
starts it for a caller, who plays seven rounds of five cards guessing
higher or lower, then stakes the points won in the Super Round. Monthly
scores are kept for every caller across all of the board's nodes, beside
the all-time and last month's champions, and the door writes score
bulletins in ANSI colour and plain text.

It reads the drop files DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, SFDOORS.DAT,
CHAIN.TXT and DORINFOx.DEF, and talks to the caller on standard input and
output, an inherited socket, a loopback port or a serial device.
skarnvld-mkgame makes a ready game directory for a board, and
skarnvld-league joins boards in a league over FidoNet mail (binkd), with
signed standings and league bulletins.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# The install rules and skarnvld-mkgame, tried on a scratch root.
if(SKARNVLD_TESTS)
  add_test(NAME install.mkgame COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install_test.sh ${CMAKE_BINARY_DIR})
endif()
