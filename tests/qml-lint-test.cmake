# The QML lint check's own test: a small view with known findings, each of which must be reported,
# and lines silenced with a reason, none of which may be.
# Run with: cmake -DLINT=<qml-lint.cmake> -DQMLLINT=<qmllint> -DQML_DIR=<Qt's QML folder>
#   -DWORK_DIR=<an empty folder of its own> -P qml-lint-test.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT LINT OR NOT WORK_DIR)
  message(FATAL_ERROR "qml-lint-test.cmake needs -DLINT=<qml-lint.cmake> -DWORK_DIR=<folder>")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")

set(_view "${WORK_DIR}/Planted.qml")
file(WRITE "${_view}" [=[
import QtQuick
import QtQuick.Layouts

Item {
    id: root
    property int size: 3
    Repeater {
        model: 3
        delegate: Rectangle {
            required property int index
            width: size * index
            // The planted line below is silenced, with its reason on this line.
            height: size // qmllint disable unqualified
            x: 1; y: size // qmllint disable unqualified
            z: size
        }
    }
    // qmllint disable unqualified
    Text { text: undefinedThing }
}
]=])

execute_process(COMMAND "${CMAKE_COMMAND}" -DQMLLINT=${QMLLINT} -DQML_DIR=${QML_DIR} -DFILES=${_view}
  -DJSON=${WORK_DIR}/report.json -P "${LINT}"
  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_all "${_out}${_err}")
message("${_all}")

set(_faults 0)
if(_result EQUAL 0)
  message("the check passed a view with findings")
  math(EXPR _faults "${_faults} + 1")
endif()

set(_expected
  "Planted.qml:2: info: Unused import"
  "Planted.qml:11: warning: Unqualified access"
  "Planted.qml:15: warning: Unqualified access"
  "\"x: 1; y: size // qmllint disable unqualified\": silenced without a comment above it that says why"
  "\"// qmllint disable unqualified\": not \"// qmllint disable <category>\" at the end of the line it silences"
  "qmllint: 3 finding(s), 2 silenced line(s) without a reason")
foreach(_line ${_expected})
  string(FIND "${_all}" "${_line}" _at)
  if(_at EQUAL -1)
    message("not reported: ${_line}")
    math(EXPR _faults "${_faults} + 1")
  endif()
endforeach()

# The line silenced with its reason stays quiet, and so does the line under the block directive
# (qmllint honours it; the check reports the directive itself).
if(_all MATCHES "Planted.qml:13:" OR _all MATCHES "Planted.qml:19:")
  message("reported a line that is silenced with a reason or silenced as a block")
  math(EXPR _faults "${_faults} + 1")
endif()

if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} fault(s) in the QML lint check")
endif()
