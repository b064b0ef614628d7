// The contract tests' main in the page. The driver's keys suspend the
// program while the browser delivers them, and a program that has once been
// suspended is no longer ended by main's return: the runtime only exits from
// the first return, which a suspension is. So main hands the page its exit
// code itself, as the runtime's exit would (the runner reads the first one,
// should the runtime also report it).
#include <emscripten.h>
#include <gtest/gtest.h>

EM_JS(void, tavlo_test_report_exit, (int code), {
    if (Module.onExit) {
        Module.onExit(code);
    }
});

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tavlo_test_report_exit(result);
    return result;
}
