# The calendars the program embeds are generated at build time from npm
# packages (scripts/npm/package.json, exact versions), installed by
# scripts/node-packages.sh into the cache outside the clone.
find_program(TIKORA_NODE node REQUIRED)
# Run at every configure (it returns at once when the cache is complete);
# a change of the package list configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/npm/package.json)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/node-packages.sh
  OUTPUT_VARIABLE tikora_node_out RESULT_VARIABLE tikora_node_rc)
if(NOT tikora_node_rc EQUAL 0)
  message(FATAL_ERROR "scripts/node-packages.sh failed")
endif()
string(STRIP "${tikora_node_out}" tikora_node_out)
string(REGEX REPLACE ".*\n" "" TIKORA_NODE_MODULES "${tikora_node_out}")

set(TIKORA_CALENDAR_DIR ${CMAKE_BINARY_DIR}/generated/calendars)
set(TIKORA_CALENDAR_TABLES ${TIKORA_CALENDAR_DIR}/HolidayYears.inc ${TIKORA_CALENDAR_DIR}/LunarYears.inc)
add_custom_command(OUTPUT ${TIKORA_CALENDAR_TABLES}
  COMMAND ${TIKORA_NODE} ${CMAKE_SOURCE_DIR}/scripts/calendars/make-tables.js ${TIKORA_NODE_MODULES} ${TIKORA_CALENDAR_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/calendars/make-tables.js ${CMAKE_SOURCE_DIR}/scripts/npm/package.json
  COMMENT "Generating the holiday and lunar tables"
  VERBATIM)
