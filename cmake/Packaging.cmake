# The packages that ship what the install step installs (cmake/Install.cmake),
# made with CPack (scripts/package): on Linux a Debian package, installed
# under /usr with the shared libraries it needs declared, and a .tar.gz of
# the same files in one folder that may be put anywhere; on Windows a .zip of the one folder a shop computer copies
# (the programs and DLLs carry their C++ runtime, so nothing else is needed).
set(CPACK_PACKAGE_NAME ${BZ_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "The Larkspur buzzer settings developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Buzzer settings page plug-in for receipt printers, with the Larkspur utility")
set(CPACK_PACKAGE_DESCRIPTION
    "The buzzer settings page (QUORLBUZZERSTG), its engine and the Larkspur utility that shows it in a terminal \
or runs scripted settings, the printer simulator printer-sim and langcheck, the checker for language files.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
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
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Larkspur buzzer settings maintainers <maintainers@larkspur.invalid>")
  # The libraries the programs and modules link (libc6, libstdc++6,
  # libncursesw6, libtinfo6, zlib1g, ...) with the versions this build
  # needs, as dpkg-shlibdeps finds them; the toolkit library is the
  # package's own.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A 32-bit build on a 64-bit machine (-m32) makes a package of 32-bit
  # programs, which the machine's own architecture would misname.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  endif()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
endif()
include(CPack)
