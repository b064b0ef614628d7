# How tavlo_add_test (TavloTests.cmake) registers a googletest executable of
# the browser build with CTest: built as a module that the test page
# (tests/web/gtest.html) loads in headless Chromium, where
# tests/web/run-gtest.mjs runs it whole as one test and reports its output
# and exit code.
set(TAVLO_WEB_TESTS_DIR ${PROJECT_BINARY_DIR}/web-tests)
function(tavlo_add_web_test target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TAVLO_WEB_TESTS_DIR})
    target_link_options(${target} PRIVATE -sMODULARIZE -sEXPORT_NAME=createTest -sEXIT_RUNTIME=1 -sENVIRONMENT=web)
    add_test(NAME ${target}
        COMMAND node ${PROJECT_SOURCE_DIR}/tests/web/run-gtest.mjs ${TAVLO_WEB_TESTS_DIR} ${TAVLO_SITE} ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 180)
endfunction()
