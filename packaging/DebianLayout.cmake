# Run by CPack on the staged files of the Debian package, before they are packed: Debian puts
# games in /usr/games, so the executables move there and the desktop entry follows them. The
# game finds its data from there as ../share/orvanta all the same.
file(GLOB executables "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*")
if(NOT executables)
    message(FATAL_ERROR "no executables staged in ${CPACK_TEMPORARY_DIRECTORY}/usr/bin")
endif()
file(MAKE_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/usr/games")
foreach(exe IN LISTS executables)
    get_filename_component(name "${exe}" NAME)
    file(RENAME "${exe}" "${CPACK_TEMPORARY_DIRECTORY}/usr/games/${name}")
endforeach()
file(REMOVE_RECURSE "${CPACK_TEMPORARY_DIRECTORY}/usr/bin")
file(GLOB desktops "${CPACK_TEMPORARY_DIRECTORY}/usr/share/applications/*.desktop")
foreach(desktop IN LISTS desktops)
    file(READ "${desktop}" text)
    string(REGEX REPLACE "\nExec=[^\n]*/" "\nExec=/usr/games/" text "${text}")
    file(WRITE "${desktop}" "${text}")
endforeach()
