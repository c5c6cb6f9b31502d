# What `cmake --install` puts where, and the Debian package CPack makes of it. Included by the
# top-level CMakeLists.txt once the program's target exists. Only the program and its desktop
# integration are installed: no other target of the tree (libraries, tests, benchmarks, tools) has an
# install rule.

include(GNUInstallDirs)

# Installing and packaging take the program as the build left it instead of building every target
# first: the tests and benchmarks are not installed, and the packaging test must not rebuild the tree
# that the other tests are running from.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(ZETRA_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZETRA_PACKAGING_BINARY_DIR ${PROJECT_BINARY_DIR}/packaging)
# The Debian revision of the package; changelog.Debian names it too.
set(ZETRA_DEBIAN_RELEASE 1)

install(TARGETS zetra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${ZETRA_PACKAGING_DIR}/zetra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZETRA_PACKAGING_DIR}/io.github.zetra_bench.zetra.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${ZETRA_PACKAGING_DIR}/icons/zetra-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zetra.png)
endforeach()
install(FILES ${ZETRA_PACKAGING_DIR}/icons/zetra.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The man page and the Debian changelog are compressed at configure time; -n leaves the name and time
# out of the gzip header, so the same text always gives the same bytes.
find_program(ZETRA_GZIP gzip REQUIRED)
function(zetra_gzip_configured source target)
  configure_file(${source} ${ZETRA_PACKAGING_BINARY_DIR}/${target} @ONLY)
  execute_process(COMMAND ${ZETRA_GZIP} -n -9 -f ${ZETRA_PACKAGING_BINARY_DIR}/${target}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()
zetra_gzip_configured(${ZETRA_PACKAGING_DIR}/zetra.1 zetra.1)
zetra_gzip_configured(${ZETRA_PACKAGING_DIR}/changelog.Debian changelog.Debian)
install(FILES ${ZETRA_PACKAGING_BINARY_DIR}/zetra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZETRA_PACKAGING_DIR}/copyright ${ZETRA_PACKAGING_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# udev reads the rules of packages from /lib/udev/rules.d, so a system install (prefix /usr, as the
# package has) puts the rule there, the way GNUInstallDirs puts /usr's configuration into /etc; any
# other prefix keeps it under itself. The prefix is only known when installing: CPack sets its own.
install(CODE "set(ZETRA_UDEV_RULE [[${PROJECT_SOURCE_DIR}/link/usb/60-zetra-cp210x.rules]])")
install(CODE [[
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(udev_rules_dir /lib/udev/rules.d)
  else()
    set(udev_rules_dir ${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d)
  endif()
  file(INSTALL DESTINATION ${udev_rules_dir} TYPE FILE
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES ${ZETRA_UDEV_RULE})
]])

# ---- Debian package ---------------------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zetra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZETRA")
set(CPACK_PACKAGE_CONTACT "Seed 529cebc0 maintainers <maintainers@users.noreply.c-seed-529cebc0.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bench monitor for a stationary torque sensor")
# Debian shows the description as it is: lines under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "ЗЕТРА - Контроль нагрузки reads a stationary torque sensor over its USB-UART
bridge, shows the current and peak torque, records each tightening with its
tolerance verdict in a journal, and keeps the results for charts, analysis
and reports. The user interface is in Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZETRA_DEBIAN_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Qt loads its platform plugin and the SQLite driver of the results store at run time, so no library
# names them and dpkg-shlibdeps cannot find them: without them the window or the store cannot open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
# Only a station that uploads to a plant server needs Qt's PostgreSQL driver. libpq itself, which the
# program links to cancel an upload, reaches Depends (libpq5) through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")

include(CPack)
