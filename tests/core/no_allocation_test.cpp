// A step must never touch the heap: the run dialog calls it on every press and
// the core keeps fixed buffers only. Counting every allocation of the process
// proves it for each kind of instruction.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "machine.h"

namespace {
std::atomic<long> allocations{0};
}

// GCC cannot see that these replacements pair malloc with free themselves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tavlo {
namespace {

class SilentView : public RunView {
public:
    void selectListingLine(LineNumber) override {}
    void showCurrentLine(LineNumber) override {}
    void rebuildListing(std::string_view) override {}
    void addOutput(std::string_view) override {}
    std::int32_t requestInput() override { return 3; }
    void showMachineValues(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void showNormalEnd() override {}
};

TEST(ExecuteStep, NeverAllocates)
{
    // Every instruction at least once, failures included.
    const char* program =
        "get u\nlodr 0014\nstrr 0014\ninc a\ndec r\nadd 0014\nsub 0014\nmul 0014\ndiv 0014\n"
        "psh a\npop a\njsr 0016\nput a\njmp 0017\n7\n0\nret\njeq 0018\ndiv 0015\nhalt";
    auto state = std::make_unique<MachineState>();
    resetMachine(*state, program);
    SilentView view;
    const long before = allocations.load();
    for (int i = 0; i < 40; ++i) {
        executeStep(*state, view);  // ends stuck on the division by zero at line 18
    }
    EXPECT_EQ(state->programCounter, 18);
    state->programCounter = 19;
    EXPECT_EQ(executeStep(*state, view), StepResult::Halted);
    EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
}  // namespace tavlo
