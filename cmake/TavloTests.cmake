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
