# Cross build for 32-bit Windows with Debian's mingw-w64 compilers
# (package g++-mingw-w64-i686), run under Wine.
#
#   cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
#   xvfb-run -a ctest --test-dir build/win32
#
# The posix-threads variant of the compiler is used: its C++ runtime has
# std::thread, std::mutex and std::condition_variable, which the win32-threads
# variant lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Libraries, headers and packages come from the target's root only, never
# from the build machine; programs (the compilers' helpers) from the machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each executable and DLL carries its own copy of the compiler's runtime
# (libgcc, libstdc++ and winpthread), so a module stands alone next to the
# program that loads it and imports only system DLLs. -static alone would do;
# the two runtime flags say what it is for. Exceptions therefore cannot cross
# from one module into another: each has its own unwinder.
set(_mingw_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_mingw_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_mingw_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_mingw_static_runtime}")
unset(_mingw_static_runtime)

# ctest (and gtest_discover_tests) start the .exe files through Wine.
# WINEDEBUG=-all keeps Wine's diagnostics out of the test output; the DLL
# overrides stop a new prefix from offering to install the .NET and HTML
# engines (a dialog nobody answers in CI) and from writing menu entries and
# file associations into the user's desktop. The prefix is WINEPREFIX from
# the environment when set, otherwise a folder of the build tree, so tests
# never touch ~/.wine. Tests that open windows need an X display: run ctest
# under `xvfb-run -a`.
find_program(WINE_EXECUTABLE NAMES wine REQUIRED)
if(DEFINED ENV{WINEPREFIX} AND NOT "$ENV{WINEPREFIX}" STREQUAL "")
  set(_mingw_wine_prefix "$ENV{WINEPREFIX}")
else()
  set(_mingw_wine_prefix "${CMAKE_BINARY_DIR}/wineprefix")
endif()
set(WINE_PREFIX "${_mingw_wine_prefix}" CACHE PATH "Wine prefix in which the tests run")
unset(_mingw_wine_prefix)
set(_mingw_wine_env env WINEPREFIX=${WINE_PREFIX} WINEARCH=win32 WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d")
set(CMAKE_CROSSCOMPILING_EMULATOR ${_mingw_wine_env} ${WINE_EXECUTABLE})

# A new prefix takes Wine about ten seconds to fill, and the first program
# started in it waits for that: longer than gtest_discover_tests waits for a
# test program to list its tests. So the prefix is made here, once, when the
# build folder is configured (not again for CMake's own trial projects).
get_property(_mingw_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _mingw_in_try_compile AND NOT EXISTS "${WINE_PREFIX}/system.reg")
  find_program(WINEBOOT_EXECUTABLE NAMES wineboot REQUIRED)
  find_program(WINESERVER_EXECUTABLE NAMES wineserver REQUIRED)
  message(STATUS "Creating the Wine prefix ${WINE_PREFIX}")
  execute_process(COMMAND ${_mingw_wine_env} ${WINEBOOT_EXECUTABLE} --init
                  RESULT_VARIABLE _mingw_wineboot_result OUTPUT_QUIET ERROR_QUIET)
  # wineboot returns before the prefix's services have finished writing it.
  execute_process(COMMAND ${_mingw_wine_env} ${WINESERVER_EXECUTABLE} --wait)
  # The tests' X display has no window manager. Wine's X11 driver would wait
  # for one for two seconds whenever a shown top-level window is destroyed;
  # with its windows unmanaged it does not wait, and nothing the tests check
  # depends on a window manager.
  execute_process(COMMAND ${_mingw_wine_env} ${WINE_EXECUTABLE} reg add "HKCU\\Software\\Wine\\X11 Driver"
                          /v Managed /d N /f
                  OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${_mingw_wine_env} ${WINESERVER_EXECUTABLE} --wait)
  if(NOT _mingw_wineboot_result EQUAL 0 OR NOT EXISTS "${WINE_PREFIX}/system.reg")
    message(FATAL_ERROR "wineboot could not create the Wine prefix ${WINE_PREFIX} (result ${_mingw_wineboot_result})")
  endif()
  # Debian's Wine does not find the fonts of its own package (fonts-wine):
  # without them every face, "MS Shell Dlg" and the caption buttons' symbol
  # font among them, falls back to a system font, and dialog units and
  # control sizes come out of that font's metrics. Fonts in the prefix's
  # Fonts folder are found.
  file(GLOB _mingw_wine_fonts "/usr/share/wine/fonts/*.ttf")
  if(_mingw_wine_fonts)
    file(COPY ${_mingw_wine_fonts} DESTINATION "${WINE_PREFIX}/drive_c/windows/Fonts")
  endif()
  unset(_mingw_wine_fonts)
  # The fonts of a Japanese system, so that Japanese texts get real glyphs.
  execute_process(COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-fonts" "${WINE_PREFIX}"
                  RESULT_VARIABLE _mingw_fonts_result)
  if(NOT _mingw_fonts_result EQUAL 0)
    message(WARNING "The Wine prefix has no Japanese font (install fonts-ipafont-gothic, then run scripts/wine-fonts ${WINE_PREFIX})")
  endif()
  unset(_mingw_fonts_result)
endif()
unset(_mingw_in_try_compile)
unset(_mingw_wineboot_result)
unset(_mingw_wine_env)
