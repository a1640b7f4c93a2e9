# The non-window code as one library, the windows as another, and the program.
# Sources are picked up by folder, so adding a file needs no edit here.
file(GLOB tikora_logic_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/core/*.cpp
  ${CMAKE_SOURCE_DIR}/storage/*.cpp
  ${CMAKE_SOURCE_DIR}/update/*.cpp
  ${CMAKE_SOURCE_DIR}/lists/*.cpp
  ${CMAKE_SOURCE_DIR}/scheduling/*.cpp
  ${CMAKE_SOURCE_DIR}/controller/*.cpp)
add_library(tikora_logic STATIC ${tikora_logic_sources})
# The generated calendar tables are included by the scheduling code, the
# pinyin table by the lists'.
target_sources(tikora_logic PRIVATE ${TIKORA_CALENDAR_TABLES} ${TIKORA_PINYIN_TABLE})
target_include_directories(tikora_logic PRIVATE ${TIKORA_CALENDAR_DIR} ${TIKORA_PINYIN_DIR})
target_link_libraries(tikora_logic PUBLIC tikora_flags tikora::sqlite3 tikora::curl
  shell32 ole32 oleaut32 uuid advapi32 user32 gdi32 version ws2_32 shlwapi winmm bcrypt secur32 crypt32 dbghelp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/update/ReleaseKey.cpp PROPERTIES
  COMPILE_DEFINITIONS "TIKORA_RELEASE_PUBLIC_KEY=\"${tikora_release_key}\"")

file(GLOB_RECURSE tikora_ui_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/*.cpp)
add_library(tikora_ui STATIC ${tikora_ui_sources})
target_link_libraries(tikora_ui PUBLIC tikora_logic gdiplus comctl32 comdlg32 msimg32 uxtheme wtsapi32)

# The application object builds the windows, so it goes with the program.
file(GLOB tikora_app_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
# The project's version goes into the version resource and the manifest.
set(TIKORA_MANIFEST_FILE ${CMAKE_BINARY_DIR}/generated/Tikora.manifest)
configure_file(${CMAKE_SOURCE_DIR}/ui/Tikora.manifest ${TIKORA_MANIFEST_FILE} @ONLY)
set(TIKORA_WEBSITE_SERVER "" CACHE STRING
  "The website the installer's Uninstall entry links to (https://...); empty: none")
configure_file(${CMAKE_SOURCE_DIR}/ui/TikoraVersion.h.in ${CMAKE_BINARY_DIR}/generated/TikoraVersion.h @ONLY)
add_executable(Orbqikey WIN32 ${tikora_app_sources} ${CMAKE_SOURCE_DIR}/ui/Tikora.rc)
target_link_libraries(Orbqikey PRIVATE tikora_ui)
# windres reads the templates as UTF-8 and needs the ids headers' folders.
set_source_files_properties(${CMAKE_SOURCE_DIR}/ui/Tikora.rc PROPERTIES
  COMPILE_OPTIONS "-c;65001")
target_include_directories(Orbqikey PRIVATE ${CMAKE_SOURCE_DIR}/ui ${CMAKE_BINARY_DIR}/generated)
# windres reports no dependencies, so name what the top-level .rc pulls in:
# the groups' templates, ids headers, images and the manifest.
file(GLOB_RECURSE tikora_rc_inputs CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/ui/*.rc ${CMAKE_SOURCE_DIR}/ui/*.h ${CMAKE_SOURCE_DIR}/ui/*.png
  ${CMAKE_SOURCE_DIR}/ui/*.bmp ${CMAKE_SOURCE_DIR}/ui/*.ico ${CMAKE_SOURCE_DIR}/ui/*.manifest)
list(REMOVE_ITEM tikora_rc_inputs ${CMAKE_SOURCE_DIR}/ui/Tikora.rc)
list(APPEND tikora_rc_inputs ${TIKORA_MANIFEST_FILE} ${CMAKE_BINARY_DIR}/generated/TikoraVersion.h)
set_source_files_properties(${CMAKE_SOURCE_DIR}/ui/Tikora.rc PROPERTIES
  OBJECT_DEPENDS "${tikora_rc_inputs}")

# The debug information of a program goes to NAME.debug beside it, which the
# program keeps a link to for debuggers. Left in, it is part of the loaded
# image: the PE loader maps every section, so each running copy would carry
# ~13 MB of private memory it never reads. OrbUpdate.exe does the same.
# objcopy writes the PE header anew; with SOURCE_DATE_EPOCH it writes no
# time into it, as the linker does not (--no-insert-timestamp).
function(tikora_split_debug_info target)
  if(CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
              ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${target}>/${target}.debug
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
              ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${target}.debug $<TARGET_FILE:${target}>
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
      VERBATIM)
  endif()
endfunction()
tikora_split_debug_info(Orbqikey)
