# SPDX-License-Identifier: MIT
#
# The program as Debian builds its packages: the compiler and linker flags dpkg-buildflags gives,
# with every hardening feature (bind now, fortified functions, stack protector, read-only
# relocations), on the targets that make up the program. Looked up at each configure, so a tree
# configured again after dpkg-dev was installed builds with them. Without dpkg-buildflags (another
# system) the program builds as before.
find_program(TOLVANE_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(TOLVANE_DPKG_BUILDFLAGS)
if(TOLVANE_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${TOLVANE_DPKG_BUILDFLAGS} --get ${kind}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE tolvane_flags OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(tolvane_deb_${kind} UNIX_COMMAND "${tolvane_flags}")
    endforeach()
    foreach(target tolvane_core tolvane_ui tolvane)
        target_compile_options(${target} PRIVATE ${tolvane_deb_CPPFLAGS} ${tolvane_deb_CXXFLAGS})
    endforeach()
    target_link_options(tolvane PRIVATE ${tolvane_deb_LDFLAGS})
    message(STATUS "Program built with the flags of dpkg-buildflags (hardening=+all)")
endif()
