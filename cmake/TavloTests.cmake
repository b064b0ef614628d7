# Registers the tests of a googletest executable with CTest.
#
# A native build lists every test case, as gtest_discover_tests finds them.
# A cross build runs under an emulator (Wine), where listing the cases means
# starting the emulator once more for every executable at build time, slowly
# and for no gain: there each executable is one test, run whole, in the Wine
# prefix that the tavlo_wine fixture prepares and whose server it stops.
function(tavlo_add_gtests target)
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES
            FIXTURES_REQUIRED tavlo_wine
            ENVIRONMENT "${TAVLO_WINE_ENVIRONMENT}")
    else()
        gtest_discover_tests(${target} ${ARGN})
    endif()
endfunction()

# Creates a googletest executable, links it and registers its tests, in one
# call for every test executable:
#
#   tavlo_add_test(NAME SOURCES file... [LIBRARIES library...]
#                  [MAIN library] [DISCOVERY_TIMEOUT seconds]
#                  [PROPERTIES name value...])
#
# It links the libraries under test, the project's warnings and the main
# (GTest::gtest_main unless MAIN names another, such as the GUI tests' own),
# and registers the executable as tavlo_add_gtests does, with the test
# properties given (the GUI tests' offscreen platform, say).
function(tavlo_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAIN;DISCOVERY_TIMEOUT" "SOURCES;LIBRARIES;PROPERTIES")
    if(NOT arg_MAIN)
        set(arg_MAIN GTest::gtest_main)
    endif()
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} tavlo_warnings ${arg_MAIN})
    set(registration)
    if(arg_DISCOVERY_TIMEOUT)
        list(APPEND registration DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})
    endif()
    if(arg_PROPERTIES)
        list(APPEND registration PROPERTIES ${arg_PROPERTIES})
    endif()
    tavlo_add_gtests(${name} ${registration})
endfunction()
