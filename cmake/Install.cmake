# Installation: a self-contained program folder plus the desktop integration files.
#
#   <prefix>/lib/tolvane/tolvane          the program
#   <prefix>/lib/tolvane/datatype.dat     its catalog, which it keeps beside itself
#   <prefix>/bin/tolvane                  a symbolic link to the program
#   <prefix>/share/applications/<id>.desktop
#   <prefix>/share/icons/hicolor/scalable/apps/<id>.svg
#   <prefix>/share/metainfo/<id>.metainfo.xml
#   <prefix>/share/man/man1/tolvane.1.gz
#
# Install components: "program" is everything above but the catalog; "catalog" is the starter
# catalog as a file of the program folder, for cmake --install. The Debian package takes
# "program" and its own "debian" component instead of "catalog" (cmake/Package.cmake).
#
# The program finds its folder through the link (the kernel reports the link's target as the
# running executable), so the catalog is always the one beside the real program.
include(GNUInstallDirs)

# The desktop and AppStream identifier, which the files under share/ are named after. Lower case,
# as AppStream recommends.
set(TOLVANE_APP_ID "org.example.tolvane")
set(TOLVANE_INSTALL_PROGRAMDIR "lib/tolvane" CACHE STRING "Program folder, relative to the prefix")
set(TOLVANE_RELEASE_DATE "2026-12-20")

install(TARGETS tolvane RUNTIME DESTINATION ${TOLVANE_INSTALL_PROGRAMDIR} COMPONENT program)

configure_file(${PROJECT_SOURCE_DIR}/share/metainfo/${TOLVANE_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/share/${TOLVANE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/share/${TOLVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/share/icons/hicolor/scalable/apps/${TOLVANE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT program)

# Manual pages are installed compressed, without name or time stamp in the header, so that the
# same sources give the same bytes.
find_program(TOLVANE_GZIP gzip REQUIRED)
function(tolvane_gzip source target)
    execute_process(COMMAND ${TOLVANE_GZIP} -9 -n -c ${source} OUTPUT_FILE ${target}
                    COMMAND_ERROR_IS_FATAL ANY)
endfunction()
configure_file(${PROJECT_SOURCE_DIR}/share/man/tolvane.1.in ${PROJECT_BINARY_DIR}/share/tolvane.1 @ONLY)
tolvane_gzip(${PROJECT_BINARY_DIR}/share/tolvane.1 ${PROJECT_BINARY_DIR}/share/tolvane.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/share/tolvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT program)

file(RELATIVE_PATH TOLVANE_LINK_TARGET "/${CMAKE_INSTALL_BINDIR}" "/${TOLVANE_INSTALL_PROGRAMDIR}/tolvane")

# What depends on the prefix given at install time (cmake --install --prefix) is written then:
# the link, the desktop entry's command, and the starter catalog, which must not overwrite the
# catalog of an earlier installation, since that holds the user's own data types.
set(tolvane_install_prefixes [==[
# Paths as installed (what the manifest lists) and where they are written now (under DESTDIR).
set(tolvane_prefix "${CMAKE_INSTALL_PREFIX}")
set(tolvane_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
]==])

set(tolvane_install_catalog [==[
set(tolvane_catalog "@TOLVANE_INSTALL_PROGRAMDIR@/datatype.dat")
if(EXISTS "${tolvane_root}/${tolvane_catalog}")
    message(STATUS "Keeping: ${tolvane_root}/${tolvane_catalog}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tolvane_prefix}/${tolvane_catalog}")
else()
    # file(INSTALL) adds DESTDIR and the manifest entry itself.
    file(INSTALL DESTINATION "${tolvane_prefix}/@TOLVANE_INSTALL_PROGRAMDIR@" TYPE FILE
         FILES "@PROJECT_SOURCE_DIR@/data/datatype.dat")
endif()
]==])
string(CONFIGURE "${tolvane_install_prefixes}${tolvane_install_catalog}" tolvane_install_catalog @ONLY)
install(CODE "${tolvane_install_catalog}" COMPONENT catalog)

set(tolvane_install_script [==[
set(tolvane_link "@CMAKE_INSTALL_BINDIR@/tolvane")
message(STATUS "Installing: ${tolvane_root}/${tolvane_link}")
file(MAKE_DIRECTORY "${tolvane_root}/@CMAKE_INSTALL_BINDIR@")
file(REMOVE "${tolvane_root}/${tolvane_link}")
file(CREATE_LINK "@TOLVANE_LINK_TARGET@" "${tolvane_root}/${tolvane_link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tolvane_prefix}/${tolvane_link}")

# The command is the installed link, as an absolute path so that the entry works for a prefix
# whose bin folder is not on PATH. Exec quotes it and escapes what its quoting reserves.
set(TOLVANE_DESKTOP_TRYEXEC "${tolvane_prefix}/${tolvane_link}")
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" tolvane_exec "${TOLVANE_DESKTOP_TRYEXEC}")
string(REPLACE "%" "%%" tolvane_exec "${tolvane_exec}")
# The desktop file's own string escaping then doubles every backslash.
string(REPLACE "\\" "\\\\" tolvane_exec "${tolvane_exec}")
set(TOLVANE_DESKTOP_EXEC "\"${tolvane_exec}\"")
string(REPLACE "\\" "\\\\" TOLVANE_DESKTOP_TRYEXEC "${TOLVANE_DESKTOP_TRYEXEC}")
set(TOLVANE_APP_ID "@TOLVANE_APP_ID@")
set(tolvane_desktop "@CMAKE_INSTALL_DATAROOTDIR@/applications/@TOLVANE_APP_ID@.desktop")
message(STATUS "Installing: ${tolvane_root}/${tolvane_desktop}")
configure_file("@PROJECT_SOURCE_DIR@/share/applications/@TOLVANE_APP_ID@.desktop.in"
               "${tolvane_root}/${tolvane_desktop}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tolvane_prefix}/${tolvane_desktop}")
]==])
string(CONFIGURE "${tolvane_install_prefixes}${tolvane_install_script}" tolvane_install_script @ONLY)
install(CODE "${tolvane_install_script}" COMPONENT program)

# The program links nothing of its own at run time: no search path into the prefix.
set_property(TARGET tolvane PROPERTY INSTALL_RPATH "")
