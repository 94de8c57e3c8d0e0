# Runs `stuntline --headless --autoplay` on a fresh save file and checks its exit code and output.
#   EXE     the executable            SAVE     the save file (removed first)
#   ARGS    more arguments, '|'-separated
#   EXPECT  pass (exit 0) or fail (exit non-zero)
#   MATCH   regular expressions the output must contain, '@@'-separated
#   PREPARE an automation script run on the save file before the autoplay run
file(REMOVE ${SAVE} ${SAVE}-wal ${SAVE}-shm ${SAVE}-journal)
if(PREPARE)
  execute_process(COMMAND ${EXE} --headless --save ${SAVE} --script ${PREPARE}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "preparing the save file failed (exit ${rc}):\n${err}")
  endif()
endif()
string(REPLACE "|" ";" extra "${ARGS}")
string(TIMESTAMP started "%s")
execute_process(COMMAND ${EXE} --headless --autoplay --save ${SAVE} ${extra}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(TIMESTAMP ended "%s")
math(EXPR seconds "${ended} - ${started}")
message("${out}")
# The taps and the ad layer's lines are many; the failure (if any) is the last line.
string(REGEX MATCH "autoplay: FAILED:[^\n]*" failure "${err}")
if(failure)
  message("${failure}")
endif()
message("run time: ${seconds} s of wall-clock time")
if(EXPECT STREQUAL "pass" AND NOT rc EQUAL 0)
  message(FATAL_ERROR "the campaign run failed (exit ${rc})")
endif()
if(EXPECT STREQUAL "fail" AND rc EQUAL 0)
  message(FATAL_ERROR "the run should have failed but exited 0")
endif()
string(REPLACE "@@" ";" patterns "${MATCH}")
foreach(p IN LISTS patterns)
  if(NOT "${out}${err}" MATCHES "${p}")
    message(FATAL_ERROR "the output lacks: ${p}")
  endif()
endforeach()
