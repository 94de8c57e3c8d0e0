# Records a run of the executable with --record, then watches it with --replay: the replay must
# reach the finish at the recorded time (the replay script checks it).
file(REMOVE ${SAVE} ${SAVE}-wal ${SAVE}-shm ${SAVE}-journal ${RUN})
file(REMOVE_RECURSE ${SAVE}.ghosts)
execute_process(COMMAND ${EXE} --headless --scene GamePlay --save ${SAVE} --record ${RUN} --script ${RECORD}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the recording run failed (exit ${rc})")
endif()
if(NOT EXISTS ${RUN})
  message(FATAL_ERROR "no run was recorded to ${RUN}")
endif()
execute_process(COMMAND ${EXE} --headless --replay ${RUN} --script ${REPLAY} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the replay failed (exit ${rc})")
endif()
