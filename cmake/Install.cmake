# What `cmake --install BUILD [--prefix DIR]` puts where
# (cmake/InstallLayout.cmake has the folders): the programs, the plug-in,
# the engine and the toolkit library, the language files that ship and the
# README (the language files: langres/CMakeLists.txt, where their list is).
# Included after every folder, so that the targets exist.
if(WIN32)
  bz_install_programs(winhost)
else()
  bz_install_programs(larkspur printer-sim langcheck)
endif()
# The plug-in loads the engine beside itself, and both, like the programs,
# need the toolkit library.
bz_install_modules(QUORLBUZZERSTG BuzzerSettingEngine platform)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${BZ_INSTALL_DOCDIR})
