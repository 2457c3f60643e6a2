# What `cmake --install BUILD [--prefix DIR]` puts where
# (cmake/InstallLayout.cmake has the folders): the programs, the plug-in,
# the engine and the toolkit library, the language files that ship
# (langres/CMakeLists.txt, where their list is), and the documents of
# cmake/InstallDocs.cmake: the README's user part with its pictures, the
# third-party notices, the project's licence once it has one, and on Linux
# the Debian package's copyright file and changelog, and the programs'
# manual pages.
# Included after every folder, so that the targets exist.
if(WIN32)
  bz_install_programs(winhost)
else()
  bz_install_programs(larkspur printer-sim langcheck)
endif()
# The plug-in loads the engine beside itself, and both, like the programs,
# need the toolkit library.
bz_install_modules(QUORLBUZZERSTG BuzzerSettingEngine platform)

# The licence is the company's to choose: until a LICENSE file is added at
# the top of the tree, none ships and the Debian copyright file says so. The
# install step looks for the file when it runs, so adding one needs no new
# configure; `cmake -DBZ_LICENSE_FILE=FILE -P BUILD/cmake_install.cmake`
# installs with another one.
set(BZ_LICENSE_FILE ${PROJECT_SOURCE_DIR}/LICENSE
    CACHE FILEPATH "The project's licence, shipped as LICENSE when the file exists")
set(BZ_LICENSE_NAME "" CACHE STRING
    "The licence's short name in the Debian copyright file (MIT, GPL-3+, ...); empty: see-LICENSE")

# What the binaries carry statically, each named by a file the build links or
# compiles in, whose Debian package gives the notice. The compiler names its
# runtime's files with this build's flags (-m32 has its own); one it does not
# find stays a bare name, which stops the install step (not the build).
separate_arguments(bz_compiler_flags NATIVE_COMMAND "${CMAKE_CXX_FLAGS}")
function(bz_compiler_file out name)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${bz_compiler_flags} -print-file-name=${name}
                  OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${file}" PARENT_SCOPE)
endfunction()
if(DEFINED NLOHMANN_JSON_INCLUDE_DIR)
  set(bz_json_include ${NLOHMANN_JSON_INCLUDE_DIR})
else()
  get_target_property(bz_json_include nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
  list(GET bz_json_include 0 bz_json_include)
endif()
set(bz_notices "the JSON library nlohmann/json, compiled in from its header|${bz_json_include}/nlohmann/json.hpp")
if(WIN32)
  set(bz_gcc_runtime "the GCC runtime libraries (libgcc, libstdc++), under the GCC Runtime Library Exception")
else()
  # libstdc++ itself is shared here; its templates are compiled in.
  set(bz_gcc_runtime "the GCC runtime (libgcc, the C++ library's templates), under the GCC Runtime Library Exception")
endif()
bz_compiler_file(bz_libgcc libgcc.a)
list(APPEND bz_notices "${bz_gcc_runtime}|${bz_libgcc}")
if(WIN32)
  bz_compiler_file(bz_libstdcxx libstdc++.a)
  bz_compiler_file(bz_crt crt2.o)
  bz_compiler_file(bz_winpthread libwinpthread.a)
  list(APPEND bz_notices "${bz_gcc_runtime}|${bz_libstdcxx}" "the mingw-w64 runtime|${bz_crt}"
       "winpthreads, the threads library of mingw-w64|${bz_winpthread}")
else()
  # The C library itself is shared; its start-up code is linked into each
  # program.
  bz_compiler_file(bz_crt Scrt1.o)
  list(APPEND bz_notices "the start-up code of the GNU C library|${bz_crt}")
endif()
# zlib is linked statically on Windows; on Linux the package depends on it.
foreach(bz_zlib IN ITEMS "${ZLIB_LIBRARY_RELEASE}" "${ZLIB_LIBRARY}")
  if(bz_zlib MATCHES "\\.a$")
    list(APPEND bz_notices "zlib, the compression library (its CRC-32)|${bz_zlib}")
    break()
  endif()
endforeach()

# The manual pages, of the programs in bin/.
set(bz_manuals "")
if(NOT WIN32)
  set(bz_manuals "larkspur|$<TARGET_FILE:larkspur>|the buzzer settings page of receipt printers, in a terminal or a script"
      "printer-sim|$<TARGET_FILE:printer-sim>|a receipt printer for the buzzer settings, simulated on the loopback interface"
      "langcheck|$<TARGET_FILE:langcheck>|check a language file of the buzzer settings page")
endif()
if(WIN32)
  set(bz_docs_debian OFF)
  set(bz_docs_suffix .txt)
  set(bz_docs_crlf ON)
  set(bz_docs_system Windows)
else()
  set(bz_docs_debian ON)
  set(bz_docs_suffix "")
  set(bz_docs_crlf OFF)
  set(bz_docs_system "Linux ${CMAKE_SYSTEM_PROCESSOR}")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(bz_docs_system "Linux, 32-bit")
  endif()
endif()
# [==[ ]==] quoting keeps the README's path and the entries as they are.
string(JOIN "\n" bz_docs_code
       "set(BZ_DOCS_README [==[${PROJECT_SOURCE_DIR}/README.md]==])"
       "set(BZ_DOCS_NOTICES [==[${bz_notices}]==])"
       "if(NOT DEFINED BZ_LICENSE_FILE)"
       "  set(BZ_LICENSE_FILE [==[${BZ_LICENSE_FILE}]==])"
       "endif()"
       "set(BZ_LICENSE_NAME [==[${BZ_LICENSE_NAME}]==])"
       "set(BZ_DOCS_DEBIAN ${bz_docs_debian})"
       "set(BZ_DOCS_MANUALS [==[${bz_manuals}]==])"
       "set(BZ_DOCS_MANDIR [==[${BZ_INSTALL_MANDIR}]==])"
       "set(BZ_DOCS_DESTINATION [==[${BZ_INSTALL_DOCDIR}]==])"
       "set(BZ_DOCS_TEXT_SUFFIX [==[${bz_docs_suffix}]==])"
       "set(BZ_DOCS_CRLF ${bz_docs_crlf})"
       "set(BZ_DOCS_WORK [==[${CMAKE_BINARY_DIR}/release-docs]==])"
       "set(BZ_DOCS_PACKAGE [==[${BZ_PACKAGE_NAME}]==])"
       "set(BZ_DOCS_VERSION [==[${PROJECT_VERSION}]==])"
       "set(BZ_DOCS_VENDOR [==[${BZ_PACKAGE_VENDOR}]==])"
       "set(BZ_DOCS_FIRST_YEAR ${BZ_COPYRIGHT_FIRST_YEAR})"
       "set(BZ_DOCS_MAINTAINER [==[${BZ_PACKAGE_MAINTAINER}]==])"
       "set(BZ_DOCS_SYSTEM [==[${bz_docs_system}]==])"
       "include([==[${CMAKE_CURRENT_LIST_DIR}/InstallDocs.cmake]==])")
install(CODE "${bz_docs_code}")
