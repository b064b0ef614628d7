// Running a piece of a test in a child process: to bound how long it may
// take, to kill it at a random moment, or to run it as an ordinary user.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tavlo::text::fixture {

// Whom a child runs as, taken the way setpriv takes it: supplementary
// groups, then the group, then the user, each real, effective and saved.
struct Identity {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// The exit code of a child that could not take its identity.
inline constexpr int kIdentityRefused = 125;

struct ChildOutcome {
    bool finished = false;  // false when it was killed at the bound
    int exitCode = -1;      // -1 unless it exited by itself
    std::chrono::steady_clock::duration elapsed{};
};

// Starts a child that runs `body` (as `who` when given) and exits with what
// it returns. The test process has no other threads, so the child may do
// anything the test does.
template <typename Body>
pid_t startChild(Body body, const Identity* who = nullptr)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (who != nullptr &&
            (::setgroups(who->groups.size(), who->groups.data()) != 0 ||
             ::setresgid(who->gid, who->gid, who->gid) != 0 || ::setresuid(who->uid, who->uid, who->uid) != 0)) {
            ::_exit(kIdentityRefused);
        }
        ::_exit(body());
    }
    return pid;
}

// Waits for `pid` at most `bound`, then kills it.
inline ChildOutcome awaitChild(pid_t pid, std::chrono::steady_clock::duration bound)
{
    ChildOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        outcome.elapsed = std::chrono::steady_clock::now() - start;
        if (done == pid) {
            outcome.finished = true;
            break;
        }
        if (done < 0 || outcome.elapsed > bound) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    outcome.exitCode = outcome.finished && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

template <typename Body>
ChildOutcome runInChild(Body body, std::chrono::steady_clock::duration bound, const Identity* who = nullptr)
{
    return awaitChild(startChild(body, who), bound);
}

}  // namespace tavlo::text::fixture
