# The pinyin of every GBK character, for finding shortcuts by the pinyin of
# their names: generated at build time from the npm package pinyin-pro (its
# version pinned in scripts/npm/package.json; node and the packages come
# from cmake/Calendars.cmake).
set(TIKORA_PINYIN_DIR ${CMAKE_BINARY_DIR}/generated/pinyin)
set(TIKORA_PINYIN_TABLE ${TIKORA_PINYIN_DIR}/PinyinTable.inc)
add_custom_command(OUTPUT ${TIKORA_PINYIN_TABLE}
  COMMAND ${TIKORA_NODE} ${CMAKE_SOURCE_DIR}/scripts/pinyin/make-table.js ${TIKORA_NODE_MODULES} ${TIKORA_PINYIN_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/pinyin/make-table.js ${CMAKE_SOURCE_DIR}/scripts/npm/package.json
  COMMENT "Generating the pinyin table"
  VERBATIM)
