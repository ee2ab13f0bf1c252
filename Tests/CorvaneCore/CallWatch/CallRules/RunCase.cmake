# Runs one call-rules script and compares what the program prints with the case's expected output.
# -DPROGRAM=… -DCOMMAND=… -DSCRIPT=<case>.in -DEXPECTED=<case>.out
execute_process(COMMAND ${PROGRAM} ${COMMAND} ${SCRIPT}
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "call-rules ${COMMAND} ${SCRIPT} exited with ${status}:\n${errors}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "call-rules ${COMMAND} ${SCRIPT}: output differs\n--- expected\n${expected}--- actual\n${actual}")
endif()
