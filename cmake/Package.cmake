# SPDX-License-Identifier: MIT
#
# The Debian package, built from a configured tree after the program is built:
#
#   cd build/default && cpack -G DEB        ->  tolvane_<version>_<arch>.deb
#
# It holds the "program" install component under /usr and, in place of the starter catalog as a
# file of the program folder, the "debian" component:
#
#   /usr/lib/tolvane/datatype.dat           a link to the shared catalog
#   /etc/tolvane/datatype.dat               the shared catalog, a configuration file: dpkg keeps the
#                                           administrator's version on upgrades, --purge removes it
#   /usr/share/doc/tolvane/copyright        the licence, machine-readable
#   /usr/share/doc/tolvane/changelog.gz
#
# The "debian" component is left out of cmake --install, which keeps the catalog a file of the
# program folder as before.

include(${CMAKE_CURRENT_LIST_DIR}/DebianBuildFlags.cmake)

set(TOLVANE_MAINTAINER "The Tolvane developers <dev@example.org>")
set(TOLVANE_HOMEPAGE "https://tolvane.example.org/")
set(TOLVANE_PACKAGE_CONFDIR "/etc/tolvane")
# The changelog's date is the release date, in the form Debian's changelog asks.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${TOLVANE_RELEASE_DATE}"
                OUTPUT_VARIABLE TOLVANE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

# The copyright file quotes LICENSE: its copyright line and, indented as the format asks, its
# terms, so the two never disagree.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE tolvane_license_lines)
set(TOLVANE_LICENSE_TEXT "")
foreach(line IN LISTS tolvane_license_lines)
    if(line MATCHES "^Copyright \\(c\\) (.*)$")
        set(TOLVANE_COPYRIGHT "${CMAKE_MATCH_1}")
    elseif(NOT line MATCHES "^MIT License$")
        if(line STREQUAL "")
            set(line ".")
        endif()
        string(APPEND TOLVANE_LICENSE_TEXT " ${line}\n")
    endif()
endforeach()
# The terms start after the blank line under the copyright line.
string(REGEX REPLACE "^( \\.\n)+" "" TOLVANE_LICENSE_TEXT "${TOLVANE_LICENSE_TEXT}")
string(REGEX REPLACE "\n$" "" TOLVANE_LICENSE_TEXT "${TOLVANE_LICENSE_TEXT}")
if(NOT TOLVANE_COPYRIGHT)
    message(FATAL_ERROR "LICENSE has no copyright line")
endif()

set(tolvane_debian_dir ${PROJECT_BINARY_DIR}/packaging/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${tolvane_debian_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${tolvane_debian_dir}/changelog @ONLY)
tolvane_gzip(${tolvane_debian_dir}/changelog ${tolvane_debian_dir}/changelog.gz)

install(FILES ${PROJECT_SOURCE_DIR}/data/datatype.dat DESTINATION ${TOLVANE_PACKAGE_CONFDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${tolvane_debian_dir}/copyright ${tolvane_debian_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tolvane COMPONENT debian EXCLUDE_FROM_ALL)
# An absolute link: it leads out of /usr into /etc.
install(CODE "
    set(tolvane_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TOLVANE_INSTALL_PROGRAMDIR}/datatype.dat\")
    message(STATUS \"Installing: \${tolvane_link}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TOLVANE_INSTALL_PROGRAMDIR}\")
    file(REMOVE \"\${tolvane_link}\")
    file(CREATE_LINK \"${TOLVANE_PACKAGE_CONFDIR}/datatype.dat\" \"\${tolvane_link}\" SYMBOLIC)
" COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "The Tolvane developers")
set(CPACK_PACKAGE_CONTACT "${TOLVANE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TOLVANE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "property boilerplate writer for Visual Basic classes")
set(CPACK_PACKAGE_DESCRIPTION "\
Tolvane writes the boilerplate of Visual Basic class modules. For each property
you describe (its name, data type, private member variable, and which of the
Let, Set and Get procedures you want) it writes the member declaration line
and the property procedures, ready to copy into your own source.

A second page edits the catalog of data types offered. The administrator keeps
the shared one in /etc/tolvane/datatype.dat, where every user starts; the
saves of every other user go to their own ~/.config/tolvane/datatype.dat.
The program's texts are in Japanese.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One package of these components, the same whether or not the generator packs components apart.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};program;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Needed at run time and invisible to the linker: the Japanese face of every text, and Qt's own
# Japanese texts for its standard buttons and boxes, and the plugin that draws the SVG window icon.
# The Mincho face only sets the About box's title.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n, libqt6svg6")
# The Wayland platform plugin: without it a Wayland session falls back to X (XWayland) with a
# warning, and one with no X display cannot open the window at all.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-mincho, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
