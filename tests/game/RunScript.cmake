# Runs one automation script headless on the gameplay scene with a fresh save file.
file(REMOVE ${SAVE} ${SAVE}-wal ${SAVE}-shm ${SAVE}-journal)
file(REMOVE_RECURSE ${SAVE}.ghosts)
execute_process(COMMAND ${EXE} --headless --scene GamePlay --save ${SAVE} --script ${SCRIPT}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the script failed (exit ${rc})")
endif()
