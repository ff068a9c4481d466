# The include rule's own test: a small tree with known breaches, each of which must be reported at
# its file and line, and allowed includes, none of which may be.
# Run with: cmake -DRULE=<include-rule.cmake> -DWORK_DIR=<an empty folder of its own> -P include-rule-test.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT RULE OR NOT WORK_DIR)
  message(FATAL_ERROR "include-rule-test.cmake needs -DRULE=<include-rule.cmake> -DWORK_DIR=<folder>")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")

function(put path)
  list(JOIN ARGN "\n" _text)
  file(WRITE "${WORK_DIR}/${path}" "${_text}\n")
endfunction()

put(src/core/foundation/Clock.h "#pragma once" "" "#include \"session/State.h\"")
put(src/core/account/Account.h "#pragma once" "#include \"foundation/Clock.h\"")
put(src/core/shield/Blocker.cpp
  "#include \"Blocker.h\""
  ""
  "#include \"foundation/Clock.h\""
  "#include \"screentime/Days.h\""
  "// #include \"ai/Planner.h\" in a comment is no include"
  "  #  include <ai/Planner.h>"
  "#include \"screentime/Days.h\""
  "#include <QString>")
put(src/core/screentime/Days.h "#pragma once" "#include \"shield/Blocker.h\"")
put(src/core/ai/Planner.h "#pragma once")
put(src/core/session/State.cpp "#include \"shield/Blocker.h\"" "#include \"ai/Planner.h\"")
put(src/core/admin/Admin.h "#pragma once")
put(src/core/signin/Gate.h "#pragma once" "#include \"account/Account.h\"")
put(src/core/home/Shell.cpp
  "#include \"admin/Admin.h\""
  "#include \"session/State.h\""
  "#include \"signin/Gate.h\"")
put(src/core/lab/Thing.h "#pragma once")
put(src/platform/Workspace.h "#pragma once")
put(src/platform/linux/Desk.cpp
  "#include \"platform/Workspace.h\""
  "#include \"X11Windows.h\""
  "#include \"shield/Blocker.h\"")

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${WORK_DIR} -P "${RULE}"
  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_all "${_out}${_err}")
message("${_all}")

set(_faults 0)
if(_result EQUAL 0)
  message("the rule passed a tree that breaks it")
  math(EXPR _faults "${_faults} + 1")
endif()

set(_expected
  "src/core/foundation/Clock.h:3: foundation may not include session: #include \"session/State.h\""
  "src/core/shield/Blocker.cpp:4: shield may not include screentime: #include \"screentime/Days.h\""
  "src/core/shield/Blocker.cpp:6: shield may not include ai: #  include <ai/Planner.h>"
  "src/core/shield/Blocker.cpp:7: shield may not include screentime: #include \"screentime/Days.h\""
  "src/core/home/Shell.cpp:3: home may not include signin: #include \"signin/Gate.h\""
  "src/core/lab: a folder the include rule does not place"
  "src/platform/linux/Desk.cpp:3: src/platform includes no folder of src/core: #include \"shield/Blocker.h\""
  "7 include(s) break the folder rule of src/core")
foreach(_line ${_expected})
  string(FIND "${_all}" "${_line}" _at)
  if(_at LESS 0)
    message("not reported: ${_line}")
    math(EXPR _faults "${_faults} + 1")
  endif()
endforeach()

# Allowed: a lower folder before, a listed feature pair, a comment, the platform's own headers.
set(_unexpected "Blocker.cpp:3:" "Blocker.cpp:5:" "src/core/screentime/" "src/core/session/" "Shell.cpp:1:"
  "Shell.cpp:2:" "src/core/account/" "src/core/signin/" "Desk.cpp:1:" "Desk.cpp:2:" "src/core/lab/")
foreach(_word ${_unexpected})
  string(FIND "${_all}" "${_word}" _at)
  if(_at GREATER_EQUAL 0)
    message("reported although allowed: ${_word}")
    math(EXPR _faults "${_faults} + 1")
  endif()
endforeach()

if(_faults GREATER 0)
  message(FATAL_ERROR "the include rule missed or misread ${_faults} case(s)")
endif()
