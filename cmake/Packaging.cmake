# The packages that ship what the install step installs (cmake/Install.cmake),
# made with CPack (scripts/package): on Linux a Debian package, installed
# under /usr with the shared libraries it needs declared, and a .tar.gz of
# the same files in one folder that may be put anywhere; on Windows a .zip of the one folder a shop computer copies
# (the programs and DLLs carry their C++ runtime, so nothing else is needed).
set(CPACK_PACKAGE_NAME ${BZ_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR ${BZ_PACKAGE_VENDOR})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Buzzer settings page plug-in for receipt printers, with the Larkspur utility")
# Lines of at most 80 characters, as a Debian package's description has them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "The buzzer settings page (QUORLBUZZERSTG), its engine and the Larkspur\n"
       "utility that shows it in a terminal or runs scripted settings, on one\n"
       "printer or on a list of them; the printer simulator printer-sim, and\n"
       "langcheck, the checker for language files.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  # One folder, named with the version, holding everything.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BZ_PACKAGE_MAINTAINER})
  # Files 0644 and programs 0755 whatever the build machine's umask made.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # A 32-bit build on a 64-bit machine (-m32) makes a package of 32-bit
  # programs, which the machine's own architecture would misname.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  endif()
  # The libraries the programs and modules link (libc6, libstdc++6,
  # libncursesw6, libtinfo6, zlib1g, ...) with the versions this build needs,
  # as dpkg-shlibdeps finds them in the built files; the toolkit library is
  # the package's own. Asked here rather than by CPack's own
  # CPACK_DEBIAN_PACKAGE_SHLIBDEPS, which also gives the package maintainer
  # scripts that run ldconfig for the modules in /usr/lib/larkspur: a folder
  # ldconfig never reads (the programs find it by their RUNPATH), and scripts
  # that stop dpkg --root from installing the package into another root.
  get_property(bz_shipped GLOBAL PROPERTY BZ_INSTALLED_TARGETS)
  set(bz_shipped_files "")
  foreach(target IN LISTS bz_shipped)
    string(APPEND bz_shipped_files " [==[$<TARGET_FILE:${target}>]==]")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake CONTENT "\
# Made by cmake/Packaging.cmake; CPack reads it for each generator.
if(CPACK_GENERATOR STREQUAL \"DEB\")
  set(bz_work [==[${CMAKE_BINARY_DIR}/shlibdeps]==])
  file(MAKE_DIRECTORY \"\${bz_work}/debian\")
  file(TOUCH \"\${bz_work}/debian/control\")
  execute_process(COMMAND dpkg-shlibdeps -O -l${CMAKE_BINARY_DIR}/bin ${bz_shipped_files}
                  WORKING_DIRECTORY \"\${bz_work}\" RESULT_VARIABLE bz_status
                  OUTPUT_VARIABLE bz_depends ERROR_VARIABLE bz_errors OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT bz_status EQUAL 0 OR NOT bz_depends MATCHES \"^shlibs:Depends=.\")
    message(FATAL_ERROR \"dpkg-shlibdeps could not tell what the package depends on: \${bz_errors}\")
  endif()
  string(REGEX REPLACE \"^shlibs:Depends=\" \"\" CPACK_DEBIAN_PACKAGE_DEPENDS \"\${bz_depends}\")
endif()
")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
endif()
include(CPack)
