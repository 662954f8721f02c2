// Work done off the user-interface thread whose result is posted back to it, for a window
// that must stay responsive meanwhile (a fit, a query, a check over the network). The owner
// holds one BackgroundTask and calls it from the user-interface thread only:
// - one request runs at a time; starting another while one runs cancels the running one
//   (its Progress says cancelled) and runs the new one as soon as the first has stopped, so
//   the latest request wins and only its result is handed over;
// - done or failed runs on the user-interface thread, never after the task is gone: closing a
//   window while its work runs drops the result;
// - progress reports reach the sink on the user-interface thread, before done or failed.
// The work gets copies of what it needs; it must not touch the window.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "support/job.h"

namespace hyx {

template <class Result>
class BackgroundTask {
public:
    using Work = std::function<Result(Progress&)>;
    using Done = std::function<void(Result)>;
    using Failed = std::function<void(std::exception_ptr)>;

    // The runner posts to the user-interface thread (the desktop's makeWxJobRunner, or a
    // HeadlessJobRunner in tests).
    explicit BackgroundTask(std::unique_ptr<JobRunner> runner) : runner_(std::move(runner)) {}
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    void setProgressSink(JobRunner::ProgressSink sink) {
        runner_->setProgressSink(std::move(sink));
    }
    // See JobRunner::setDetachOnDestroy: for work that may wait long and cannot be cancelled.
    void setDetachOnDestroy(bool detach) { runner_->setDetachOnDestroy(detach); }

    void start(Work work, Done done, Failed failed = {}) {
        Request request{std::move(work), std::move(done), std::move(failed)};
        if (runner_->busy()) {
            pending_ = std::move(request);
            runner_->cancel();
            return;
        }
        launch(std::move(request));
    }
    // Stops the running request (and forgets a waiting one); nothing is handed over.
    void cancel() {
        pending_.reset();
        runner_->cancel();
    }
    // A request runs, or its result has not been handed over yet.
    bool busy() const { return runner_->busy(); }

private:
    struct Request {
        Work work;
        Done done;
        Failed failed;
    };

    void launch(Request request) {
        auto result = std::make_shared<std::optional<Result>>();
        runner_->start(std::make_unique<FunctionJob>(
            [result, work = std::move(request.work)](Progress& progress) {
                result->emplace(work(progress));
            },
            [this, result, done = std::move(request.done),
             failed = std::move(request.failed)](const JobOutcome& outcome) {
                if (pending_) {  // superseded: run the newer request instead
                    Request next = std::move(*pending_);
                    pending_.reset();
                    launch(std::move(next));
                    return;
                }
                if (outcome.cancelled) return;
                // The owner may close itself in done or failed: nothing touches `this` after.
                if (outcome.failure) {
                    if (failed) failed(outcome.failure);
                } else if (*result && done) {
                    done(std::move(**result));
                }
            }));
    }

    std::unique_ptr<JobRunner> runner_;
    std::optional<Request> pending_;
};

// The text of a failure handed to Failed: the exception's what(), or a generic text.
inline std::string failureText(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "The work failed for an unknown reason.";
}

}  // namespace hyx
