# GoogleTest for targets that the installed package was not built for.
#
# Debian's libgtest-dev holds libraries for the build machine's own
# architecture. A 32-bit build (-m32) or a cross build for Windows needs
# GoogleTest compiled by the same compiler with the same flags, so this file
# builds the sources Debian ships (package googletest, /usr/src/googletest)
# as part of the build whenever no installed GTest fits the target.
#
# Use it in one of two ways, before the project's find_package(GTest):
#   include(cmake/GTestFromSource.cmake)            from the top CMakeLists.txt
#   cmake -DCMAKE_PROJECT_INCLUDE=<tree>/cmake/GTestFromSource.cmake ...
#
# Afterwards GTest::gtest, GTest::gtest_main, GTest::gmock and
# GTest::gmock_main exist, and a later find_package(GTest) answers with them
# instead of looking at the system's package.
#
# Options:
#   GTEST_SOURCE_DIR   where the sources are (default /usr/src/googletest)
#   GTEST_FROM_SOURCE  ON: always build from source, never look for a package

# The file is included after every project() call when given as
# CMAKE_PROJECT_INCLUDE, GoogleTest's own project() calls among them.
include_guard(GLOBAL)

set(GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources, built when no installed GTest fits the target")
option(GTEST_FROM_SOURCE "Build GoogleTest from GTEST_SOURCE_DIR even when an installed GTest is found" OFF)

# An installed package fits when its config file accepts this target (its
# version file refuses another pointer size, and a cross build only looks
# inside its own root) and a test program links against it.
set(_gtest_fits FALSE)
if(NOT GTEST_FROM_SOURCE)
  find_package(GTest CONFIG QUIET)
  if(GTest_FOUND AND TARGET GTest::gtest_main)
    set(_gtest_probe_dir "${CMAKE_BINARY_DIR}/CMakeFiles/GTestProbe")
    file(WRITE "${_gtest_probe_dir}/probe.cpp"
         "#include <gtest/gtest.h>\nTEST(Probe, Links) { EXPECT_EQ(1, 1); }\n")
    try_compile(_gtest_links "${_gtest_probe_dir}/build"
                SOURCES "${_gtest_probe_dir}/probe.cpp"
                LINK_LIBRARIES GTest::gtest_main
                CXX_STANDARD 20
                OUTPUT_VARIABLE _gtest_probe_log)
    if(NOT _gtest_links)
      message(FATAL_ERROR
              "The installed GTest (${GTest_DIR}) does not link for this target:\n${_gtest_probe_log}\n"
              "Configure again in a fresh build folder with -DGTEST_FROM_SOURCE=ON to build ${GTEST_SOURCE_DIR} instead.")
    endif()
    set(_gtest_fits TRUE)
    message(STATUS "GoogleTest: the installed package fits (${GTest_DIR})")
  endif()
endif()

if(NOT _gtest_fits)
  if(NOT EXISTS "${GTEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR
            "No installed GTest fits this target and there are no GoogleTest sources in ${GTEST_SOURCE_DIR} "
            "(install Debian's package googletest, or set GTEST_SOURCE_DIR).")
  endif()
  message(STATUS "GoogleTest: building ${GTEST_SOURCE_DIR} for this target")

  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_build_tests OFF CACHE BOOL "" FORCE)
  set(gtest_build_samples OFF CACHE BOOL "" FORCE)

  # The sources are third-party: they get the compiler and the target flags
  # of this build (CMAKE_<LANG>_FLAGS, the toolchain file) but not the
  # project's own warning options, which a subdirectory would otherwise
  # inherit from the directory that includes this file.
  get_directory_property(_gtest_saved_options COMPILE_OPTIONS)
  get_directory_property(_gtest_saved_definitions COMPILE_DEFINITIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "" COMPILE_DEFINITIONS "")
  add_subdirectory("${GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL SYSTEM)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_gtest_saved_options}"
                                      COMPILE_DEFINITIONS "${_gtest_saved_definitions}")

  get_directory_property(_gtest_version DIRECTORY "${GTEST_SOURCE_DIR}" DEFINITION GOOGLETEST_VERSION)

  foreach(_gtest_lib IN ITEMS gtest gtest_main gmock gmock_main)
    # Static libraries that may end up inside shared modules.
    set_target_properties(${_gtest_lib} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endforeach()
  # GoogleTest names its targets GTest::<lib> itself (since 1.11); older
  # sources get the names here. GTest::GTest and GTest::Main are the names
  # CMake's FindGTest gives.
  foreach(_gtest_alias IN ITEMS gtest:gtest gtest_main:gtest_main gmock:gmock gmock_main:gmock_main
                                GTest:gtest Main:gtest_main)
    string(REPLACE ":" ";" _gtest_alias "${_gtest_alias}")
    list(GET _gtest_alias 0 _gtest_name)
    list(GET _gtest_alias 1 _gtest_lib)
    if(NOT TARGET GTest::${_gtest_name})
      add_library(GTest::${_gtest_name} ALIAS ${_gtest_lib})
    endif()
  endforeach()

  # Every later find_package(GTest), in module mode too, reads this folder
  # first, so it finds the targets above and leaves the system's package alone.
  file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake"
       "# Written by GTestFromSource.cmake: GoogleTest is built in this tree.\n"
       "set(GTest_FOUND TRUE)\n")
  file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config-version.cmake"
       "set(PACKAGE_VERSION \"${_gtest_version}\")\n"
       "if(PACKAGE_FIND_VERSION AND PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)\n"
       "  set(PACKAGE_VERSION_COMPATIBLE FALSE)\n"
       "else()\n"
       "  set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
       "  if(PACKAGE_FIND_VERSION STREQUAL PACKAGE_VERSION)\n"
       "    set(PACKAGE_VERSION_EXACT TRUE)\n"
       "  endif()\n"
       "endif()\n")
endif()

unset(_gtest_fits)
