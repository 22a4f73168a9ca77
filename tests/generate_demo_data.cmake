# Writes the demo data set for the tests: OUT/dat, then OUT/complete once the
# folder is whole (the tests use the folder only when that file exists).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${DATAGEN} ${OUT}/dat RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "kvdatagen failed: ${result}")
endif()
file(TOUCH ${OUT}/complete)
