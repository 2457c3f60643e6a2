# The project's version (project(... VERSION) at the top) carried to the
# programs and, in the Windows build, into each binary's version resource.
#
#  bz::version  the generated header ProjectVersion.h (bz::kProjectVersion)
#  bz_version_resource(target FILE name DESCRIPTION text)
#               the Windows build: a VERSIONINFO resource compiled into
#               target, naming the file it is built as; nothing elsewhere.

set(BZ_PRODUCT_NAME "Larkspur buzzer settings")
set(BZ_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProjectVersion.h.in ${BZ_GENERATED_INCLUDE}/ProjectVersion.h @ONLY)
add_library(project_version INTERFACE)
add_library(bz::version ALIAS project_version)
target_include_directories(project_version INTERFACE ${BZ_GENERATED_INCLUDE})

function(bz_version_resource target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FILE;DESCRIPTION" "")
  if(NOT ARG_FILE OR NOT ARG_DESCRIPTION OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "bz_version_resource(${target} FILE name DESCRIPTION text)")
  endif()
  if(NOT WIN32)
    return()
  endif()
  set(BZ_RC_FILE ${ARG_FILE})
  set(BZ_RC_DESCRIPTION ${ARG_DESCRIPTION})
  get_filename_component(BZ_RC_INTERNAL ${ARG_FILE} NAME_WE)
  if(ARG_FILE MATCHES "\\.exe$")
    set(BZ_RC_FILETYPE VFT_APP)
  else()
    set(BZ_RC_FILETYPE VFT_DLL)
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
endfunction()
