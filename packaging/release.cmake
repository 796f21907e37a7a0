# The release is described once, by the top entry of packaging/changelog: its
# version must be the project's, and its date is the release date that the
# AppStream metadata gives. Sets YOMIBAN_RELEASE_DATE (YYYY-MM-DD).

set(changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_lines ENCODING UTF-8)

list(GET changelog_lines 0 changelog_title)
if(NOT changelog_title MATCHES "^yomiban \\(([^)]+)\\) ")
    message(FATAL_ERROR "${changelog} does not begin with an entry for yomiban")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${changelog} begins with version ${CMAKE_MATCH_1}, but the project "
                        "is at ${PROJECT_VERSION}: add an entry for the new release")
endif()

set(YOMIBAN_RELEASE_DATE "")
foreach(line IN LISTS changelog_lines)
    # " -- Name <address>  Sun, 13 Dec 2026 00:00:00 +0000"
    if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        set(day ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_3})
        set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
        list(FIND month_names ${CMAKE_MATCH_2} month)
        math(EXPR month "${month} + 1")
        foreach(number IN ITEMS day month)
            if(${number} LESS 10)
                set(${number} 0${${number}})
            endif()
        endforeach()
        set(YOMIBAN_RELEASE_DATE ${year}-${month}-${day})
        break()
    endif()
endforeach()
if(NOT YOMIBAN_RELEASE_DATE OR month STREQUAL "00")
    message(FATAL_ERROR "${changelog}: the top entry has no date line a release date can be read from")
endif()
