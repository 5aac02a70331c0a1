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
    # The compiler's version note is of no use in a package (Debian's own tools drop it too).
    execute_process(COMMAND "${CPACK_ORVANTA_OBJCOPY}" --remove-section=.comment
                            "${CPACK_TEMPORARY_DIRECTORY}/usr/games/${name}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "objcopy could not drop the .comment section of ${name}")
    endif()
endforeach()
file(REMOVE_RECURSE "${CPACK_TEMPORARY_DIRECTORY}/usr/bin")
file(GLOB desktops "${CPACK_TEMPORARY_DIRECTORY}/usr/share/applications/*.desktop")
foreach(desktop IN LISTS desktops)
    file(READ "${desktop}" text)
    string(REGEX REPLACE "\nExec=[^\n]*/" "\nExec=/usr/games/" text "${text}")
    file(WRITE "${desktop}" "${text}")
endforeach()

# Every folder 0755 and every file 0644, executables 0755, whatever the umask the folders and
# the rewritten files were made under.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/usr/*")
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}" OR entry MATCHES "/usr/games/[^/]+$")
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                          GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
        file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
endforeach()
file(CHMOD "${CPACK_TEMPORARY_DIRECTORY}/usr" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                                        GROUP_READ GROUP_EXECUTE WORLD_READ
                                                        WORLD_EXECUTE)
