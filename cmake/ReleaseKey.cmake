# The public key releases are signed for, built into the program and the
# updater (update/ReleaseKey.cpp). "test" (the default) makes a test
# key pair in the build folder, never in the sources, for the tests to sign
# their releases with; a real build takes the key that
# scripts/make-release-key.sh printed.
set(TIKORA_RELEASE_PUBLIC_KEY "test" CACHE STRING
  "Release public key: 128 hexadecimal digits from scripts/make-release-key.sh, or \"test\"")
# TIKORA_TEST_RELEASE_KEY names the test key pair, for the build and the
# tests to sign with; it stays empty with a real key, whose private half the
# build never sees.
set(TIKORA_TEST_RELEASE_KEY "")
if(TIKORA_RELEASE_PUBLIC_KEY STREQUAL "test")
  set(test_key ${CMAKE_BINARY_DIR}/test-release-key.pem)
  set(TIKORA_TEST_RELEASE_KEY ${test_key})
  if(NOT EXISTS ${test_key})
    execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-release-key.sh ${test_key}
      OUTPUT_QUIET RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "could not make the test release key ${test_key}")
    endif()
  endif()
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-release-key.sh --public ${test_key}
    OUTPUT_VARIABLE tikora_release_key OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE read)
  if(NOT read EQUAL 0)
    message(FATAL_ERROR "could not read the test release key ${test_key}")
  endif()
else()
  set(tikora_release_key ${TIKORA_RELEASE_PUBLIC_KEY})
endif()
if(NOT tikora_release_key MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "TIKORA_RELEASE_PUBLIC_KEY is not hexadecimal: ${tikora_release_key}")
endif()
string(LENGTH "${tikora_release_key}" key_length)
if(NOT key_length EQUAL 128)
  message(FATAL_ERROR "TIKORA_RELEASE_PUBLIC_KEY needs 128 hexadecimal digits, not ${key_length}")
endif()
# scripts/release.sh refuses to sign for a build that carries another key.
file(WRITE ${CMAKE_BINARY_DIR}/release-public-key.txt "${tikora_release_key}\n")

