# qmllint over the QML module, failing on every finding it prints (information included) that is
# not silenced at its own line. A silenced line ends in "// qmllint disable <category>" and the line
# above it is a comment that says why; docs/qmllint.md lists each one.
#
# Run with either
#   cmake -DQMLLINT=<qmllint> -DQML_DIR=<Qt's QML folder> -DBUILD_DIR=<the build> -P qml-lint.cmake
#     (lints through the module's own lint target, sarvel_ui_qmllint_json), or
#   cmake -DQMLLINT=<qmllint> -DQML_DIR=<Qt's QML folder> -DFILES=<a;b> -DJSON=<out.json> -P qml-lint.cmake
#     (lints the files given, with Qt's modules only).
cmake_minimum_required(VERSION 3.20)

if(NOT QMLLINT OR NOT EXISTS "${QMLLINT}")
  message(FATAL_ERROR "qmllint is missing (\"${QMLLINT}\"): Debian's qt6-declarative-dev-tools "
    "ships it; scripts/install-deps installs it")
endif()

# Without Qt's own description of QtQml, qmllint cannot place Timer, Connections or Binding and
# reports hundreds of findings that are no fault of the views.
if(NOT EXISTS "${QML_DIR}/QtQml/plugins.qmltypes")
  message(FATAL_ERROR "${QML_DIR}/QtQml/plugins.qmltypes is missing: qmllint needs QtQml's type "
    "description (Debian's qml6-module-qtqml; scripts/install-deps installs it)")
endif()

if(BUILD_DIR)
  set(JSON "${BUILD_DIR}/sarvel_ui_qmllint.json")
  file(REMOVE "${JSON}")
  # The lint target exits non-zero on a warning; the report is read either way.
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target sarvel_ui_qmllint_json
    OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  set(_sources)
elseif(FILES AND JSON)
  file(REMOVE "${JSON}")
  execute_process(COMMAND "${QMLLINT}" --bare -I "${QML_DIR}" --json "${JSON}" ${FILES}
    OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  set(_sources ${FILES})
else()
  message(FATAL_ERROR "qml-lint.cmake needs -DBUILD_DIR=<the build> or -DFILES=<files> -DJSON=<report>")
endif()

if(NOT EXISTS "${JSON}")
  message(FATAL_ERROR "qmllint wrote no report:\n${_out}")
endif()


file(READ "${JSON}" _report)
string(JSON _files LENGTH "${_report}" files)
set(_findings 0)
if(_files GREATER 0)
  math(EXPR _last_file "${_files} - 1")
  foreach(_f RANGE ${_last_file})
    string(JSON _name GET "${_report}" files ${_f} filename)
    list(APPEND _sources "${_name}")
    string(JSON _count LENGTH "${_report}" files ${_f} warnings)
    if(_count EQUAL 0)
      continue()
    endif()
    math(EXPR _last "${_count} - 1")
    foreach(_w RANGE ${_last})
      string(JSON _type GET "${_report}" files ${_f} warnings ${_w} type)
      string(JSON _line ERROR_VARIABLE _no_line GET "${_report}" files ${_f} warnings ${_w} line)
      string(JSON _text GET "${_report}" files ${_f} warnings ${_w} message)
      if(_no_line)
        set(_line 0)
      endif()
      message("${_name}:${_line}: ${_type}: ${_text}")
      math(EXPR _findings "${_findings} + 1")
    endforeach()
  endforeach()
endif()

# A silencing comment stands at the end of the one line it silences, under a comment that says why.
set(_unexplained 0)
list(REMOVE_DUPLICATES _sources)
foreach(_source ${_sources})
  file(READ "${_source}" _text)
  if(NOT _text MATCHES "qmllint (disable|enable)")
    continue()
  endif()
  # Each match is a directive's line with the line above it; semicolons would split the list.
  string(REPLACE ";" "<semicolon>" _text "\n${_text}")
  string(REGEX MATCHALL "[^\n]*\n[^\n]*qmllint (disable|enable)[^\n]*" _pairs "${_text}")
  foreach(_pair IN LISTS _pairs)
    string(REGEX REPLACE "^([^\n]*)\n.*$" "\\1" _above "${_pair}")
    string(REGEX REPLACE "^[^\n]*\n(.*)$" "\\1" _line "${_pair}")
    string(REPLACE "<semicolon>" ";" _shown "${_line}")
    string(STRIP "${_shown}" _shown)
    if(NOT _line MATCHES "^[ \t]*[^ \t/].*// qmllint disable [a-z-]+( [a-z-]+)*[ \t]*$")
      message("${_source}: \"${_shown}\": not \"// qmllint disable <category>\" at the end of the line it silences")
      math(EXPR _unexplained "${_unexplained} + 1")
    elseif(NOT _above MATCHES "^[ \t]*//" OR _above MATCHES "qmllint")
      message("${_source}: \"${_shown}\": silenced without a comment above it that says why")
      math(EXPR _unexplained "${_unexplained} + 1")
    endif()
  endforeach()
endforeach()

if(_findings GREATER 0 OR _unexplained GREATER 0)
  message(FATAL_ERROR "qmllint: ${_findings} finding(s), ${_unexplained} silenced line(s) without a reason")
endif()
list(LENGTH _sources _linted)
message("qmllint: ${_linted} file(s), no finding")
