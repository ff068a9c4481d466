# The folders of src/core include each other one way only, and src/platform includes none of them.
# Run with: cmake -DSOURCE_DIR=<the project's root> -P include-rule.cmake
# Prints file:line of each include that breaks the rule and fails when there is one.
#
# The rule, also written in docs/ARCHITECTURE.md ("Folders of src/core"):
# - the lower folders, in this order; each may include only the ones before it: first the base
#   (foundation, network, account, design, web), then the domain, from the Shield up to the
#   session that drives them;
# - the feature folders may include any lower folder, and another feature folder only where a
#   pair below says so.
cmake_minimum_required(VERSION 3.20)

set(_lower foundation network account design web shield screentime habits coursework calendar ai session)
set(_features setup settings home guards assistant notes admin signin)
# "from>to": a feature folder that may include another.
set(_feature_pairs
  "home>admin"        # the sidebar and the shell ask whether the account is an admin
  "settings>assistant" # the voice card reads the assistant's voices
  "settings>notes"     # the connections card links the Notes app
)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "include-rule.cmake needs -DSOURCE_DIR=<the project's root>")
endif()
set(_core "${SOURCE_DIR}/src/core")

file(GLOB _entries LIST_DIRECTORIES true RELATIVE "${_core}" "${_core}/*")
set(_folders)
foreach(_e ${_entries})
  if(IS_DIRECTORY "${_core}/${_e}")
    list(APPEND _folders ${_e})
  endif()
endforeach()

set(_breaches 0)
foreach(_f ${_folders})
  if(NOT _f IN_LIST _lower AND NOT _f IN_LIST _features)
    message("src/core/${_f}: a folder the include rule does not place; add it to tests/include-rule.cmake and docs/ARCHITECTURE.md")
    math(EXPR _breaches "${_breaches} + 1")
  endif()
endforeach()

# The includes of `file` that name a folder of src/core, each as "<line>|<folder>|<include>".
function(core_includes file out)
  file(READ "${file}" _text)
  # A newline before the first line lets one pattern find an include on any line.
  set(_text "\n${_text}")
  string(REGEX MATCHALL "\n[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z0-9_]+/[^\">\n]*[\">]" _hits "${_text}")
  set(_found)
  set(_from 0)
  foreach(_hit ${_hits})
    string(SUBSTRING "${_hit}" 1 -1 _line_text)
    string(REGEX REPLACE "^[^\"<]*[\"<]([A-Za-z0-9_]+)/.*$" "\\1" _to "${_line_text}")
    if(NOT _to IN_LIST _folders)
      continue()
    endif()
    # Line number: the newlines before the include, searched from after the last one found so a
    # repeated include is counted where it stands.
    string(SUBSTRING "${_text}" ${_from} -1 _rest)
    string(FIND "${_rest}" "${_hit}" _at)
    math(EXPR _at "${_from} + ${_at}")
    string(SUBSTRING "${_text}" 0 ${_at} _before)
    string(REGEX MATCHALL "\n" _newlines "${_before}")
    list(LENGTH _newlines _line)
    math(EXPR _line "${_line} + 1")
    string(LENGTH "${_hit}" _length)
    math(EXPR _from "${_at} + ${_length}")
    string(STRIP "${_line_text}" _line_text)
    list(APPEND _found "${_line}|${_to}|${_line_text}")
  endforeach()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

function(may_include from to out)
  set(_ok FALSE)
  if(from STREQUAL to)
    set(_ok TRUE)
  elseif(from IN_LIST _lower)
    list(FIND _lower ${from} _a)
    list(FIND _lower ${to} _b)
    if(_b GREATER_EQUAL 0 AND _b LESS _a)
      set(_ok TRUE)
    endif()
  elseif(from IN_LIST _features)
    if(to IN_LIST _lower OR "${from}>${to}" IN_LIST _feature_pairs)
      set(_ok TRUE)
    endif()
  endif()
  set(${out} ${_ok} PARENT_SCOPE)
endfunction()

# Reports each include of `file` that its folder `from` may not make ("platform": none at all).
function(check_file file from)
  core_includes("${file}" _includes)
  foreach(_inc ${_includes})
    string(REPLACE "|" ";" _parts "${_inc}")
    list(GET _parts 0 _line)
    list(GET _parts 1 _to)
    list(GET _parts 2 _text)
    if(from STREQUAL "platform")
      set(_why "src/platform includes no folder of src/core")
    else()
      may_include(${from} ${_to} _ok)
      if(_ok)
        continue()
      endif()
      set(_why "${from} may not include ${_to}")
    endif()
    file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${file}")
    message("${_rel}:${_line}: ${_why}: ${_text}")
    math(EXPR _breaches "${_breaches} + 1")
  endforeach()
  set(_breaches ${_breaches} PARENT_SCOPE)
endfunction()

foreach(_f ${_folders})
  file(GLOB_RECURSE _files "${_core}/${_f}/*.h" "${_core}/${_f}/*.cpp")
  list(SORT _files)
  foreach(_file ${_files})
    check_file("${_file}" ${_f})
  endforeach()
endforeach()

file(GLOB_RECURSE _platform_files "${SOURCE_DIR}/src/platform/*.h" "${SOURCE_DIR}/src/platform/*.cpp")
list(SORT _platform_files)
foreach(_file ${_platform_files})
  check_file("${_file}" platform)
endforeach()

if(_breaches GREATER 0)
  message(FATAL_ERROR "${_breaches} include(s) break the folder rule of src/core")
endif()
list(LENGTH _folders _count)
message("The ${_count} folders of src/core keep the include rule.")
