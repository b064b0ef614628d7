# Creates a googletest executable, links it and registers its tests: the one
# call that makes every test executable of the project.
#
#   tavlo_add_test(target SOURCES file... [LIBRARIES library...]
#                  [MAIN library|NONE] [DISCOVERY_TIMEOUT seconds]
#                  [PROPERTIES name value...]
#                  [RUN test command...]...)
#
# It links the libraries under test, the project's warnings and a main:
# GTest::gtest_main, or the library that MAIN names (the GUI tests' own), or
# with MAIN NONE only googletest, for sources that hold their own main.
#
# Where the tests run decides how they are registered:
# - natively, each test case is a CTest test, as gtest_discover_tests finds
#   them, with DISCOVERY_TIMEOUT, and PROPERTIES on every case;
# - in a cross build under an emulator (Wine), listing the cases would start
#   the emulator once more for every executable at build time, slowly and
#   for no gain: there the executable is one test, run whole, in the Wine
#   prefix that the tavlo_wine fixture prepares and whose server it stops;
# - in the browser build, the executable is a module that the test page
#   loads in headless Chromium, run whole as one test (TavloWebTests.cmake).
#
# Each RUN registers instead one test of its own name, run as the command
# that follows, up to the next keyword: the executable under a launcher or
# with arguments (as the command's first word, the target's name stands for
# the executable). In a cross build these run in the Wine prefix too.
# Registered so, or run whole, each test gets PROPERTIES after the Wine
# prefix's own (a RESOURCE_LOCK, a TIMEOUT, a SKIP_RETURN_CODE).
function(tavlo_add_test target)
    set(one_value MAIN DISCOVERY_TIMEOUT)
    set(multi_value SOURCES LIBRARIES PROPERTIES RUN)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "${one_value}" "${multi_value}")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tavlo_add_test(${target}): unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()

    if(NOT arg_MAIN)
        set(arg_MAIN GTest::gtest_main)
    elseif(arg_MAIN STREQUAL "NONE")
        set(arg_MAIN GTest::gtest)
    endif()
    add_executable(${target} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} tavlo_warnings ${arg_MAIN})

    # The parser above runs every RUN's words together; each is split off
    # here, at each keyword, into a list of the test's name and its command.
    set(runs)
    set(in_run FALSE)
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE 1 ${last})
        set(word "${ARGV${i}}")
        if(word STREQUAL "RUN")
            list(LENGTH runs n)
            list(APPEND runs run_${n})
            set(run_${n})
            set(in_run TRUE)
        elseif(word IN_LIST one_value OR word IN_LIST multi_value)
            set(in_run FALSE)
        elseif(in_run)
            list(APPEND run_${n} "${word}")
        endif()
    endforeach()

    if(NOT runs AND EMSCRIPTEN)
        tavlo_add_web_test(${target})
        set(names ${target})
    elseif(NOT runs AND NOT CMAKE_CROSSCOMPILING)
        set(registration)
        if(arg_DISCOVERY_TIMEOUT)
            list(APPEND registration DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})
        endif()
        if(arg_PROPERTIES)
            list(APPEND registration PROPERTIES ${arg_PROPERTIES})
        endif()
        gtest_discover_tests(${target} ${registration})
        return()
    else()
        if(NOT runs)
            set(runs run_0)
            set(run_0 ${target} ${target})
        endif()
        set(names)
        foreach(run IN LISTS runs)
            list(POP_FRONT ${run} name)
            add_test(NAME ${name} COMMAND ${${run}})
            list(APPEND names ${name})
        endforeach()
        if(CMAKE_CROSSCOMPILING AND WIN32)
            set_tests_properties(${names} PROPERTIES
                FIXTURES_REQUIRED tavlo_wine
                ENVIRONMENT "${TAVLO_WINE_ENVIRONMENT}")
        endif()
    endif()
    if(arg_PROPERTIES)
        set_tests_properties(${names} PROPERTIES ${arg_PROPERTIES})
    endif()
endfunction()
