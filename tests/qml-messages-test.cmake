# The QML tests' message check: a planted test whose view throws a ReferenceError must fail the
# run and name the message and the test; the same test with every name given must pass.
# Run with: cmake -DTST_QML=<tst_qml> -DPLANTED=<tests/qml/planted> -P qml-messages-test.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT TST_QML OR NOT PLANTED)
  message(FATAL_ERROR "qml-messages-test.cmake needs -DTST_QML=<tst_qml> -DPLANTED=<folder>")
endif()

execute_process(COMMAND "${TST_QML}" -input "${PLANTED}/planted_fault.qml"
  RESULT_VARIABLE _fault OUTPUT_VARIABLE _fault_out ERROR_VARIABLE _fault_out)
if(_fault EQUAL 0)
  message(FATAL_ERROR "a view's ReferenceError left the QML test run green:\n${_fault_out}")
endif()
if(NOT _fault_out MATCHES "QML message in [^\n]*PlantedFault::test_aViewThatReadsANameNothingGives\\(\\)[^\n]*ReferenceError: plantedMissingName is not defined")
  message(FATAL_ERROR "the run failed without naming the message and its test:\n${_fault_out}")
endif()

execute_process(COMMAND "${TST_QML}" -input "${PLANTED}/planted_clean.qml"
  RESULT_VARIABLE _clean OUTPUT_VARIABLE _clean_out ERROR_VARIABLE _clean_out)
if(NOT _clean EQUAL 0)
  message(FATAL_ERROR "a test with no QML message failed:\n${_clean_out}")
endif()
message(STATUS "a planted ReferenceError fails the QML tests; a clean test passes")
