# The documents that ship, made when the install step runs (cmake --install,
# and so every package CPack makes), from what the source tree and the build
# machine hold at that moment. cmake/Install.cmake sets the variables and
# includes this file in the install script:
#
#  BZ_DOCS_README       the source tree's README.md: its user part, between
#                       the mark lines "<!-- user-part ... -->" and
#                       "<!-- /user-part -->" (any number of them), under its
#                       title, ships as README.md, with every file it links
#                       (the pictures) at the same relative path
#  BZ_DOCS_NOTICES      "what|FILE" entries: code the binaries carry
#                       statically and a file of it the build used; the Debian
#                       package that owns FILE (dpkg -S) gives its copyright
#                       file, /usr/share/doc/PACKAGE/copyright, quoted whole in
#                       THIRD-PARTY-NOTICES, followed by the texts of
#                       /usr/share/common-licenses these name
#  BZ_LICENSE_FILE      the project's licence: shipped as LICENSE and quoted
#                       in the Debian copyright file once the file exists;
#                       nothing stands in for it while it does not
#  BZ_DOCS_DEBIAN       ON: also the Debian package's copyright file (in the
#                       machine-readable format) and changelog.gz
#  BZ_DOCS_MANUALS      "name|PROGRAM|what it is" entries: a manual page
#                       NAME.1.gz in BZ_DOCS_MANDIR for each, its text the
#                       built program's own --help
#  BZ_DOCS_DESTINATION  the documentation folder under the install prefix
#  BZ_DOCS_TEXT_SUFFIX  ".txt" on Windows, where a text file needs it to open
#  BZ_DOCS_CRLF         ON on Windows: README, THIRD-PARTY-NOTICES and LICENSE
#                       end their lines with CR LF, as the system's own text
#                       files and its plainest editors expect
#  BZ_DOCS_WORK         a folder of the build where they are made
#  BZ_LICENSE_NAME      the licence's short name there (see-LICENSE if empty)
#  BZ_DOCS_PACKAGE, BZ_DOCS_VERSION, BZ_DOCS_VENDOR, BZ_DOCS_FIRST_YEAR,
#  BZ_DOCS_MAINTAINER, BZ_DOCS_SYSTEM
#                       what the documents say of the package
#
# A notice that cannot be taken (a file no Debian package owns, a copyright
# file that is missing) stops the install: a package without it must not be
# made.

# The install script runs with no policies set; include() scopes these.
cmake_policy(VERSION 3.25)

# bz_docs_write(NAME TEXT): the document NAME in BZ_DOCS_WORK, its lines
# ended as the system's text files end them (a text that already has CR LF,
# such as a licence written on Windows, gets no second CR).
function(bz_docs_write name text)
  if(BZ_DOCS_CRLF)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE "${BZ_DOCS_WORK}/${name}" "${text}")
endfunction()
set(bz_docs_dest "${CMAKE_INSTALL_PREFIX}/${BZ_DOCS_DESTINATION}")
cmake_path(NORMAL_PATH bz_docs_dest)
# A folder of its own for each place installed into: installs from one build
# into two places at once (the tests, CPack's generators) make their files
# side by side.
string(MD5 bz_place "$ENV{DESTDIR}${bz_docs_dest}")
set(BZ_DOCS_WORK "${BZ_DOCS_WORK}/${bz_place}")
file(REMOVE_RECURSE "${BZ_DOCS_WORK}")
file(MAKE_DIRECTORY "${BZ_DOCS_WORK}")

# --- The README's user part -------------------------------------------------
file(READ "${BZ_DOCS_README}" bz_readme)
string(REGEX MATCH "^[^\n]*" bz_title "${bz_readme}")
# A mark is a line of its own: the same words inside a sentence are text.
set(bz_rest "\n${bz_readme}")
set(bz_open_mark "\n<!-- user-part")
set(bz_close_mark "\n<!-- /user-part -->")
string(LENGTH "${bz_close_mark}" bz_close_length)
set(bz_part "")
while(TRUE)
  string(FIND "${bz_rest}" "${bz_open_mark}" bz_open)
  if(bz_open EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${bz_rest}" ${bz_open} -1 bz_rest)
  string(FIND "${bz_rest}" "-->" bz_open_end)
  math(EXPR bz_open_end "${bz_open_end} + 3")
  string(SUBSTRING "${bz_rest}" ${bz_open_end} -1 bz_rest)
  string(FIND "${bz_rest}" "${bz_close_mark}" bz_close)
  if(bz_close EQUAL -1)
    message(FATAL_ERROR "${BZ_DOCS_README}: a user part opens and never closes (<!-- /user-part -->)")
  endif()
  string(SUBSTRING "${bz_rest}" 0 ${bz_close} bz_piece)
  string(FIND "${bz_piece}" "${bz_open_mark}" bz_nested)
  if(NOT bz_nested EQUAL -1)
    message(FATAL_ERROR "${BZ_DOCS_README}: a user part opens inside another one")
  endif()
  string(STRIP "${bz_piece}" bz_piece)
  string(APPEND bz_part "\n\n${bz_piece}")
  math(EXPR bz_close "${bz_close} + ${bz_close_length}")
  string(SUBSTRING "${bz_rest}" ${bz_close} -1 bz_rest)
endwhile()
if(bz_part STREQUAL "")
  message(FATAL_ERROR "${BZ_DOCS_README} marks no user part (<!-- user-part --> ... <!-- /user-part -->)")
endif()
string(FIND "${bz_rest}" "${bz_close_mark}" bz_stray)
if(NOT bz_stray EQUAL -1)
  message(FATAL_ERROR "${BZ_DOCS_README}: a user part closes that never opened")
endif()
# The files the part links to, where its links find them; every one is
# checked before anything is installed.
get_filename_component(bz_source_dir "${BZ_DOCS_README}" DIRECTORY)
# Brackets group a CMake list's items: none may stay in the matches.
string(REPLACE "](" "<link>(" bz_linked "${bz_part}")
string(REGEX REPLACE "[][]" "" bz_linked "${bz_linked}")
string(REGEX MATCHALL "<link>\\([^)\n]+\\)" bz_links "${bz_linked}")
list(REMOVE_DUPLICATES bz_links)
set(bz_linked_files "")
foreach(bz_link IN LISTS bz_links)
  string(REGEX REPLACE "^<link>\\(([^ #)]*).*$" "\\1" bz_target "${bz_link}")
  if(bz_target STREQUAL "" OR bz_target MATCHES "^[a-z]+:")
    continue()
  endif()
  if(IS_ABSOLUTE "${bz_target}" OR bz_target MATCHES "(^|/)\\.\\.(/|$)"
     OR NOT EXISTS "${bz_source_dir}/${bz_target}" OR IS_DIRECTORY "${bz_source_dir}/${bz_target}")
    message(FATAL_ERROR "${BZ_DOCS_README}: the user part links ${bz_target}, which is no file of the tree beside it")
  endif()
  list(APPEND bz_linked_files "${bz_target}")
endforeach()
bz_docs_write(README.md "${bz_title}${bz_part}\n")
file(INSTALL "${BZ_DOCS_WORK}/README.md" DESTINATION "${bz_docs_dest}")
foreach(bz_target IN LISTS bz_linked_files)
  get_filename_component(bz_target_dir "${bz_target}" DIRECTORY)
  file(INSTALL "${bz_source_dir}/${bz_target}" DESTINATION "${bz_docs_dest}/${bz_target_dir}")
endforeach()

# --- Third-party notices ----------------------------------------------------
# One section per copyright file: the GCC runtime's pieces come from several
# Debian packages that share one.
set(bz_copyrights "")
foreach(bz_entry IN LISTS BZ_DOCS_NOTICES)
  string(REGEX REPLACE "\\|.*$" "" bz_what "${bz_entry}")
  string(REGEX REPLACE "^[^|]*\\|" "" bz_file "${bz_entry}")
  if(NOT IS_ABSOLUTE "${bz_file}")
    message(FATAL_ERROR "The compiler does not know where its ${bz_file} is: the notice of ${bz_what} cannot be taken")
  endif()
  cmake_path(NORMAL_PATH bz_file)
  file(REAL_PATH "${bz_file}" bz_real)
  set(bz_owner "")
  foreach(bz_query IN ITEMS "${bz_file}" "${bz_real}")
    execute_process(COMMAND dpkg-query -S "${bz_query}" RESULT_VARIABLE bz_status OUTPUT_VARIABLE bz_owner
                    ERROR_QUIET)
    if(bz_status EQUAL 0)
      break()
    endif()
    set(bz_owner "")
  endforeach()
  # "pkg:arch: path", or "pkg1, pkg2: path" for a file two packages share.
  string(REGEX REPLACE "^([^ ,]+): .*$" "\\1" bz_owner "${bz_owner}")
  string(REGEX REPLACE "[,\n].*$" "" bz_owner "${bz_owner}")
  if(bz_owner STREQUAL "")
    message(FATAL_ERROR "No Debian package owns ${bz_file} (dpkg -S): the notice of ${bz_what} cannot be taken")
  endif()
  string(REGEX REPLACE ":.*$" "" bz_doc_name "${bz_owner}")
  set(bz_copyright "/usr/share/doc/${bz_doc_name}/copyright")
  if(NOT EXISTS "${bz_copyright}")
    message(FATAL_ERROR "${bz_owner} has no ${bz_copyright}: the notice of ${bz_what} cannot be taken")
  endif()
  execute_process(COMMAND dpkg-query -W "-f=\${Version}" "${bz_owner}" OUTPUT_VARIABLE bz_version)
  file(REAL_PATH "${bz_copyright}" bz_copyright_real)
  string(MD5 bz_key "${bz_copyright_real}")
  if(NOT bz_key IN_LIST bz_copyrights)
    list(APPEND bz_copyrights ${bz_key})
    set(bz_file_${bz_key} "${bz_copyright_real}")
    set(bz_what_${bz_key} "")
    set(bz_from_${bz_key} "")
  endif()
  if(NOT bz_what IN_LIST bz_what_${bz_key})
    list(APPEND bz_what_${bz_key} "${bz_what}")
  endif()
  if(NOT "${bz_doc_name} ${bz_version}" IN_LIST bz_from_${bz_key})
    list(APPEND bz_from_${bz_key} "${bz_doc_name} ${bz_version}")
  endif()
endforeach()

set(bz_rule "--------------------------------------------------------------------------------")
set(bz_heading "Third-party notices: ${BZ_DOCS_PACKAGE} ${BZ_DOCS_VERSION} (${BZ_DOCS_SYSTEM})")
string(LENGTH "${bz_heading}" bz_heading_length)
string(REPEAT "=" ${bz_heading_length} bz_underline)
set(bz_notices "${bz_heading}\n${bz_underline}\n\n")
string(APPEND bz_notices "The programs and modules of this package carry code of the projects below,\n"
       "compiled or linked into them statically. Each section quotes the copyright\n"
       "notices and licences of that code as the Debian package the build took it from\n"
       "gives them (/usr/share/doc/PACKAGE/copyright on the machine that made this\n"
       "package); the texts of /usr/share/common-licenses that they name follow at the\n"
       "end.\n\n")
set(bz_index 0)
set(bz_summary "")
foreach(bz_key IN LISTS bz_copyrights)
  math(EXPR bz_index "${bz_index} + 1")
  list(JOIN bz_what_${bz_key} "; " bz_whats)
  list(JOIN bz_from_${bz_key} ", " bz_froms)
  string(APPEND bz_notices "${bz_index}. ${bz_whats}\n   (Debian: ${bz_froms})\n")
  list(APPEND bz_summary "${bz_whats}")
endforeach()
set(bz_index 0)
set(bz_named_licences "")
foreach(bz_key IN LISTS bz_copyrights)
  math(EXPR bz_index "${bz_index} + 1")
  list(JOIN bz_what_${bz_key} "; " bz_whats)
  list(JOIN bz_from_${bz_key} ", " bz_froms)
  file(READ "${bz_file_${bz_key}}" bz_text)
  string(APPEND bz_notices "\n${bz_rule}\n${bz_index}. ${bz_whats}\n"
         "   ${bz_file_${bz_key}} (Debian: ${bz_froms})\n${bz_rule}\n\n${bz_text}")
  string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9+._-]*[A-Za-z0-9+]" bz_named "${bz_text}")
  list(APPEND bz_named_licences ${bz_named})
endforeach()
list(REMOVE_DUPLICATES bz_named_licences)
list(SORT bz_named_licences)
set(bz_quoted_licences "")
foreach(bz_licence IN LISTS bz_named_licences)
  # One that is not there was a path in prose; GPL and LGPL are links to
  # the latest version, quoted once.
  if(NOT EXISTS "${bz_licence}" OR IS_DIRECTORY "${bz_licence}")
    continue()
  endif()
  file(REAL_PATH "${bz_licence}" bz_licence_real)
  if(bz_licence_real IN_LIST bz_quoted_licences)
    continue()
  endif()
  list(APPEND bz_quoted_licences "${bz_licence_real}")
  file(READ "${bz_licence_real}" bz_text)
  string(APPEND bz_notices "\n${bz_rule}\n${bz_licence_real}\n${bz_rule}\n\n${bz_text}")
endforeach()
set(bz_notices_name "THIRD-PARTY-NOTICES${BZ_DOCS_TEXT_SUFFIX}")
bz_docs_write("${bz_notices_name}" "${bz_notices}")
file(INSTALL "${BZ_DOCS_WORK}/${bz_notices_name}" DESTINATION "${bz_docs_dest}")

# --- The project's licence --------------------------------------------------
set(bz_has_licence OFF)
if(NOT "${BZ_LICENSE_FILE}" STREQUAL "" AND EXISTS "${BZ_LICENSE_FILE}")
  set(bz_has_licence ON)
  file(READ "${BZ_LICENSE_FILE}" bz_licence_text)
  bz_docs_write("LICENSE${BZ_DOCS_TEXT_SUFFIX}" "${bz_licence_text}")
  file(INSTALL "${BZ_DOCS_WORK}/LICENSE${BZ_DOCS_TEXT_SUFFIX}" DESTINATION "${bz_docs_dest}")
endif()

if(NOT BZ_DOCS_DEBIAN)
  return()
endif()

# --- The Debian package's copyright file, machine-readable ------------------
# Continuation lines of a field start with a space; an empty one is " .".
function(bz_docs_field_text out text)
  string(REGEX REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REGEX REPLACE "\n" "\n " text "${text}")
  string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
  # Twice: a run of empty lines overlaps.
  string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
  string(REGEX REPLACE "\n $" "\n ." text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
list(JOIN bz_summary "; " bz_summary_text)
string(CONCAT bz_comment
       "The programs and modules carry code of other projects, compiled or linked "
       "into them statically: ${bz_summary_text}. The copyright notices and licences "
       "of that code, as the Debian packages it was built from give them, are in "
       "THIRD-PARTY-NOTICES beside this file.")
# The field's words in lines of at most 79 characters (a ";" would split a
# word in two list items, so it is spelt otherwise meanwhile).
string(REPLACE ";" "<semicolon>" bz_comment "${bz_comment}")
string(REGEX MATCHALL "[^ ]+" bz_words "${bz_comment}")
set(bz_comment "")
set(bz_line "Comment:")
foreach(bz_word IN LISTS bz_words)
  string(LENGTH "${bz_line} ${bz_word}" bz_length)
  if(bz_line STREQUAL "")
    set(bz_line "${bz_word}")
  elseif(bz_length GREATER 79)
    string(APPEND bz_comment "${bz_line}\n")
    set(bz_line "${bz_word}")
  else()
    string(APPEND bz_line " ${bz_word}")
  endif()
endforeach()
string(APPEND bz_comment "${bz_line}")
string(REPLACE "<semicolon>" ";" bz_comment "${bz_comment}")
bz_docs_field_text(bz_comment "${bz_comment}")
# From the year the work began to the year the package is made
# (SOURCE_DATE_EPOCH, when set, fixes it).
string(TIMESTAMP bz_year "%Y" UTC)
set(bz_years "${BZ_DOCS_FIRST_YEAR}-${bz_year}")
if(bz_year STREQUAL BZ_DOCS_FIRST_YEAR)
  set(bz_years "${bz_year}")
endif()
set(bz_copyright_text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
string(APPEND bz_copyright_text "Upstream-Name: ${BZ_DOCS_PACKAGE}\n" "Upstream-Contact: ${BZ_DOCS_MAINTAINER}\n"
       "${bz_comment}\n\n" "Files: *\n" "Copyright: ${bz_years} ${BZ_DOCS_VENDOR}\n")
if(bz_has_licence)
  bz_docs_field_text(bz_licence_field "${bz_licence_text}")
  set(bz_licence_name "${BZ_LICENSE_NAME}")
  if(bz_licence_name STREQUAL "")
    set(bz_licence_name "see-LICENSE")
  endif()
  string(APPEND bz_copyright_text "License: ${bz_licence_name}\n ${bz_licence_field}\n")
else()
  string(APPEND bz_copyright_text "License: not-chosen\n"
         " The developers have not chosen a licence for this software yet; this package\n"
         " names none. Once one is chosen, its text ships as LICENSE beside this file and\n"
         " is quoted here.\n")
endif()
file(WRITE "${BZ_DOCS_WORK}/copyright" "${bz_copyright_text}")
file(INSTALL "${BZ_DOCS_WORK}/copyright" DESTINATION "${bz_docs_dest}")

# --- The Debian changelog, one entry for the version that ships -------------
# Dated when the package is made (SOURCE_DATE_EPOCH, when set, fixes it).
string(TIMESTAMP bz_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${BZ_DOCS_WORK}/changelog"
     "${BZ_DOCS_PACKAGE} (${BZ_DOCS_VERSION}) unstable; urgency=medium\n\n"
     "  * Version ${BZ_DOCS_VERSION} of the buzzer settings page, its engine and the\n"
     "    utility; README.md beside this file tells what it does.\n\n"
     " -- ${BZ_DOCS_MAINTAINER}  ${bz_date}\n")
# Debian's form: the highest compression, and no name or time in the header.
execute_process(COMMAND gzip -9nc "${BZ_DOCS_WORK}/changelog" OUTPUT_FILE "${BZ_DOCS_WORK}/changelog.gz"
                RESULT_VARIABLE bz_status)
if(NOT bz_status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${BZ_DOCS_WORK}/changelog")
endif()
file(INSTALL "${BZ_DOCS_WORK}/changelog.gz" DESTINATION "${bz_docs_dest}")

# --- Manual pages -----------------------------------------------------------
# The programs' --help is their manual: each page quotes it as it is, so the
# two cannot drift apart.
set(bz_pages "")
foreach(bz_entry IN LISTS BZ_DOCS_MANUALS)
  string(REGEX REPLACE "\\|.*$" "" bz_name "${bz_entry}")
  list(APPEND bz_pages "\\fB${bz_name}\\fR(1)")
endforeach()
foreach(bz_entry IN LISTS BZ_DOCS_MANUALS)
  string(REPLACE "|" ";" bz_fields "${bz_entry}")
  list(GET bz_fields 0 bz_name)
  list(GET bz_fields 1 bz_program)
  list(GET bz_fields 2 bz_what)
  execute_process(COMMAND "${bz_program}" --help RESULT_VARIABLE bz_status OUTPUT_VARIABLE bz_help
                  ERROR_VARIABLE bz_errors)
  if(NOT bz_status EQUAL 0 OR bz_help STREQUAL "")
    message(FATAL_ERROR "${bz_program} --help failed (${bz_status}): its manual page cannot be made. ${bz_errors}")
  endif()
  # Text, not requests: a backslash is \e, and a line that starts with a
  # dot or an apostrophe starts with \& first.
  string(REPLACE "\\" "\\e" bz_help "${bz_help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" bz_help "${bz_help}")
  string(TOUPPER "${bz_name}" bz_upper)
  set(bz_see_also "${bz_pages}")
  list(REMOVE_ITEM bz_see_also "\\fB${bz_name}\\fR(1)")
  list(JOIN bz_see_also ", " bz_see_also)
  file(WRITE "${BZ_DOCS_WORK}/${bz_name}.1"
       ".TH ${bz_upper} 1 \"\" \"${BZ_DOCS_PACKAGE} ${BZ_DOCS_VERSION}\" \"User Commands\"\n"
       ".SH NAME\n${bz_name} \\- ${bz_what}\n"
       ".SH DESCRIPTION\nWhat \\fB${bz_name} \\-\\-help\\fR prints:\n.PP\n.nf\n${bz_help}.fi\n"
       ".SH SEE ALSO\n${bz_see_also},\n"
       "and README.md in ${BZ_DOCS_DESTINATION} of the installation, which tells what the\n"
       "utility does, step by step.\n")
  execute_process(COMMAND gzip -9nc "${BZ_DOCS_WORK}/${bz_name}.1" OUTPUT_FILE "${BZ_DOCS_WORK}/${bz_name}.1.gz"
                  RESULT_VARIABLE bz_status)
  if(NOT bz_status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${BZ_DOCS_WORK}/${bz_name}.1")
  endif()
  file(INSTALL "${BZ_DOCS_WORK}/${bz_name}.1.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${BZ_DOCS_MANDIR}/man1")
endforeach()
