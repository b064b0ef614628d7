/*
 * Worker threads take program indices in order, check them in parallel and leave the results in a
 * ring of slots, from which the calling thread lifts them in program order. One mutex guards the
 * slots and counters; ready_ tells the caller that a result came in, room_ tells the workers that
 * the window moved on.
 */
#include "check_pipeline.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tavlo::check {

namespace {

// Workers may run only so far ahead of the results handed on, so that the
// results waiting at any time are a few per worker.
class Pipeline {
public:
    // With 2 jobs the window is 8 slots. slots_ is sized from window_, so window_ has to stay
    // declared before it.
    Pipeline(const std::vector<std::string>& programs, const Exercise& exercise, unsigned jobs)
        : programs_(programs), exercise_(exercise), window_(4 * static_cast<std::size_t>(jobs)), slots_(window_)
    {
        for (unsigned i = 0; i < jobs; ++i) {
            workers_.emplace_back([this] { work(); });
        }
    }
    ~Pipeline()
    {
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // The next program's results, in order; waits until they are ready.
    ProgramResult next()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<ProgramResult>& slot = slots_[handedOn_ % window_];
        ready_.wait(lock, [&] { return slot.has_value(); });
        ProgramResult result = std::move(*slot);
        // A moved-from optional still has a value; without the reset a later wait on this slot
        // would end at once.
        slot.reset();
        --waiting_;
        ++handedOn_;
        room_.notify_all();
        return result;
    }

    // Read without the lock, so call it after the last next(), when no worker writes it any more.
    std::size_t mostWaiting() const { return mostWaiting_; }

private:
    void work()
    {
        auto machine = std::make_unique<MachineState>();
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // Keeps slot index % window_ free: with a window of 8 and 3 results handed on,
                // index 10 may start and uses slot 2, which program 2 has left.
                room_.wait(lock, [&] { return taken_ >= programs_.size() || taken_ < handedOn_ + window_; });
                if (taken_ >= programs_.size()) {
                    return;
                }
                index = taken_++;
            }
            ProgramResult result = checkProgram(*machine, programs_[index], programs_[index], exercise_);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slots_[index % window_] = std::move(result);
                ++waiting_;
                mostWaiting_ = std::max(mostWaiting_, waiting_);
            }
            ready_.notify_all();
        }
    }

    const std::vector<std::string>& programs_;
    const Exercise& exercise_;
    std::size_t window_;
    std::vector<std::optional<ProgramResult>> slots_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::size_t taken_ = 0;
    std::size_t handedOn_ = 0;
    std::size_t waiting_ = 0;
    std::size_t mostWaiting_ = 0;
    std::vector<std::thread> workers_;
};

}  // namespace

PipelineFigures checkPrograms(const std::vector<std::string>& programs, const Exercise& exercise, unsigned jobs,
                              const std::function<void(const ProgramResult&)>& take)
{
    // With no worker next() would wait forever, so 0 jobs become 1.
    Pipeline pipeline(programs, exercise, std::max(1u, jobs));
    for (std::size_t i = 0; i < programs.size(); ++i) {
        take(pipeline.next());
    }
    return {pipeline.mostWaiting()};
}

}  // namespace tavlo::check
