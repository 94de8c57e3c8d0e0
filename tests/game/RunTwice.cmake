# Runs two automation scripts one after the other on the same fresh save file: what the first run
# saved must be there for the second (a restart of the game).
file(REMOVE ${SAVE} ${SAVE}-wal ${SAVE}-shm ${SAVE}-journal)
file(REMOVE_RECURSE ${SAVE}.ghosts)
execute_process(COMMAND ${EXE} --headless --scene ${SCENE} --save ${SAVE} --script ${FIRST} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the first run failed (exit ${rc})")
endif()
execute_process(COMMAND ${EXE} --headless --scene ${SCENE} --save ${SAVE} --script ${SECOND} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the second run failed (exit ${rc})")
endif()
