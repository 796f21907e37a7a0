# A cross build finds no GoogleTest built for its target system, so it builds
# GoogleTest's sources (Debian's package googletest puts them in
# /usr/src/googletest) with its own toolchain. They name their libraries as
# find_package(GTest) does: GTest::gtest_main, GTest::gmock, ...
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${YOMIBAN_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
    # Their warnings are theirs to mend, not ours to fail on.
    set_target_properties(${library} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
endforeach()
