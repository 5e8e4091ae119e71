#pragma once

#include <QThreadPool>

#include <future>
#include <memory>
#include <type_traits>
#include <utility>

// Work run on a thread kept for such work (Qt's global pool), where std::async(std::launch::
// async, ...) would start a new thread for it. On a busy machine a new thread may not run
// until the thread that made it blocks, milliseconds later; a kept thread wakes within a
// tenth of one.
//
// The future given back is std::async's in all that its holders rely on: get() and wait()
// wait for the work, get() gives its result or rethrows what it threw, and letting the future
// go before then waits for the work to end. A result not taken is destroyed where the future
// went, never on the kept thread: a read's connection, handed to the thread that asked for
// it, is closed by that thread.
//
// Work given here may wait only for work given here before it (as the reads begun at an
// open wait for the open's checks): the threads are as many as the cores and take work in the
// order given, so work beyond them waits its turn.
namespace KeptThreads {

namespace Detail {

// The work's outcome, taken (and a result left untaken destroyed) when the last future over
// it goes.
template <typename Result> struct Outcome final
{
    explicit Outcome(std::future<Result> done) : future(std::move(done)) {}
    ~Outcome()
    {
        if (!future.valid())
            return;
        try {
            future.get();
        } catch (...) {
            // Thrown to no one: the future that would have told it has gone.
        }
    }
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;

    std::future<Result> future;
};

} // namespace Detail

template <typename Work> std::future<std::invoke_result_t<Work&>> run(Work work)
{
    using Result = std::invoke_result_t<Work&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    auto outcome = std::make_shared<Detail::Outcome<Result>>(task->get_future());
    QThreadPool::globalInstance()->start([task] { (*task)(); });
    // Deferred: getting or waiting runs this, here, which waits for the kept thread.
    return std::async(std::launch::deferred, [outcome] { return outcome->future.get(); });
}

} // namespace KeptThreads
