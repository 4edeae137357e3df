# The README's table of Vextor2 stages is the one second-solver --table prints for the
# shipped source: a stage changed without its row fails here.
#   cmake -DSOLVER=... -DSOURCE=... -DREADME=... -P readme_table.cmake
execute_process(COMMAND ${SOLVER} --table ${SOURCE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "second-solver --table ${SOURCE} failed (${rc})")
endif()
string(REGEX MATCH "\n\\| # \\| Stage \\| Family[^\n]*(\n\\|[^\n]*)*" expected "\n${out}")
file(READ ${README} readme)
string(REGEX MATCH "\n\\| # \\| Stage \\| Family[^\n]*(\n\\|[^\n]*)*" found "${readme}")
if(NOT expected)
  message(FATAL_ERROR "second-solver printed no table")
endif()
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "the table of Vextor2 stages in ${README} is not the shipped set's; "
                      "second-solver --table prints it as:${expected}")
endif()
