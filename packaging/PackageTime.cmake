# Read by CPack before it packs (CPACK_PROJECT_CONFIG_FILE): the times in the package, of its
# files, its archives and their compressed headers, are SOURCE_DATE_EPOCH, which Debian's own
# tools take from the source when it is not set. Here: the time of the last commit, or outside
# a git checkout the date of the changelog's newest entry. Either way the same source gives the
# same package, whenever and wherever it is packed.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(epoch "")
    find_program(ORVANTA_GIT git)
    if(ORVANTA_GIT)
        execute_process(COMMAND "${ORVANTA_GIT}" -C "${CPACK_ORVANTA_SOURCE_DIR}" log -1
                                --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status ERROR_QUIET)
        if(NOT status EQUAL 0)
            set(epoch "")
        endif()
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
        execute_process(COMMAND dpkg-parsechangelog -l "${CPACK_ORVANTA_SOURCE_DIR}/packaging/changelog"
                                -S Timestamp
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status ERROR_QUIET)
        if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
            message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set, and neither git nor "
                                "dpkg-parsechangelog gave a time for the package")
        endif()
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
