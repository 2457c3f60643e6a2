# Where `cmake --install` puts what ships, and how the installed utility
# finds it from its own location (no build folder, no environment).
#
# Linux: the programs in bin/, the plug-in, the engine and the toolkit
# library they share in lib/larkspur/, the language files in
# share/larkspur/lang/, the documents (cmake/Install.cmake) in
# share/doc/larkspur-buzzer/. Windows: one folder with the programs, the DLLs,
# lang\ (as the build folder's bin\ is) and the documents, which a shop
# computer copies whole.
#
#  BZ_INSTALL_BINDIR, BZ_INSTALL_MODULEDIR, BZ_INSTALL_LANGDIR, BZ_INSTALL_DOCDIR,
#  BZ_INSTALL_MANDIR (Linux: the manual pages)
#               the folders, relative to the prefix
#  BZ_MODULES_FROM_PROGRAM, BZ_LANG_FROM_PROGRAM
#               the same folders relative to the programs' folder, for the
#               host's defaults (host/hostkit)
set(BZ_PACKAGE_DIR larkspur)
# The packages' name (cmake/Packaging.cmake), and their documentation's folder.
set(BZ_PACKAGE_NAME larkspur-buzzer)
# Who makes them, as the packages and the shipped documents say, and the
# year the work began (the copyright notice runs from it to the year a
# package is made).
set(BZ_PACKAGE_VENDOR "The Larkspur buzzer settings developers")
set(BZ_COPYRIGHT_FIRST_YEAR 2026)
# The address is not a real one yet: whoever publishes the packages sets the
# real one here (-DBZ_PACKAGE_MAINTAINER="Name <address>").
set(BZ_PACKAGE_MAINTAINER "Larkspur buzzer settings maintainers <maintainers@larkspur.invalid>"
    CACHE STRING "The Debian package's maintainer, and the contact the shipped copyright file names")
if(WIN32)
  set(BZ_INSTALL_BINDIR .)
  set(BZ_INSTALL_MODULEDIR .)
  set(BZ_INSTALL_LANGDIR lang)
  set(BZ_INSTALL_DOCDIR .)
else()
  include(GNUInstallDirs)
  set(BZ_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(BZ_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/${BZ_PACKAGE_DIR})
  set(BZ_INSTALL_LANGDIR ${CMAKE_INSTALL_DATADIR}/${BZ_PACKAGE_DIR}/lang)
  set(BZ_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${BZ_PACKAGE_NAME})
  set(BZ_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR})
endif()
# Relative to the programs' folder whatever the prefix is (any root stands
# in for it).
file(RELATIVE_PATH BZ_MODULES_FROM_PROGRAM /prefix/${BZ_INSTALL_BINDIR} /prefix/${BZ_INSTALL_MODULEDIR})
file(RELATIVE_PATH BZ_LANG_FROM_PROGRAM /prefix/${BZ_INSTALL_BINDIR} /prefix/${BZ_INSTALL_LANGDIR})

# The installed programs and modules find the toolkit library in the
# modules' folder; the build keeps its own path (CMAKE_BUILD_RPATH).
if(NOT WIN32)
  set(CMAKE_INSTALL_RPATH "$ORIGIN/${BZ_MODULES_FROM_PROGRAM}")
endif()

# bz_install_programs(target...) and bz_install_modules(target...): the
# programs into BZ_INSTALL_BINDIR, modules and shared libraries into
# BZ_INSTALL_MODULEDIR (a module's own RPATH is its folder: the toolkit
# library lies beside it).
# Both note the targets in the global property BZ_INSTALLED_TARGETS
# (cmake/Packaging.cmake asks dpkg-shlibdeps about their files).
function(bz_install_programs)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${BZ_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY BZ_INSTALLED_TARGETS ${ARGN})
endfunction()
function(bz_install_modules)
  foreach(target IN LISTS ARGN)
    if(NOT WIN32)
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    endif()
  endforeach()
  install(TARGETS ${ARGN}
          RUNTIME DESTINATION ${BZ_INSTALL_MODULEDIR}
          LIBRARY DESTINATION ${BZ_INSTALL_MODULEDIR}
          NAMELINK_SKIP)
  set_property(GLOBAL APPEND PROPERTY BZ_INSTALLED_TARGETS ${ARGN})
endfunction()
