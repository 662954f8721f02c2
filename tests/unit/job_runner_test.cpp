// Jobs: progress in order on the user-interface side, finish after the last report, cancel,
// failures handed to finish, and jobs run on the calling thread.
#include <gtest/gtest.h>

#include <thread>

#include "support/job.h"

using namespace hyx;

namespace {

struct Recorder {
    std::vector<std::string> events;
    std::thread::id uiThread = std::this_thread::get_id();
    bool offThread = false;
    void note(const std::string& e) {
        if (std::this_thread::get_id() != uiThread) offThread = true;
        events.push_back(e);
    }
};

}  // namespace

TEST(JobRunner, ProgressInOrderThenFinishOnTheUiSide) {
    HeadlessJobRunner runner;
    Recorder rec;
    runner.setProgressSink([&](const JobProgress& p) {
        rec.note(p.text + " " + std::to_string(static_cast<int>(p.percent)) +
                 (p.done ? " " + std::to_string(*p.done) + "/" + std::to_string(*p.total) : ""));
    });
    std::thread::id workerThread;
    runner.start(std::make_unique<FunctionJob>(
        [&](Progress& progress) {
            workerThread = std::this_thread::get_id();
            for (long i = 1; i <= 3; ++i) progress.report({i * 25.0, "Writing", i, 3L});
            progress.report({100, "Done", std::nullopt, std::nullopt});
        },
        [&](const JobOutcome& o) {
            rec.note(std::string("finish") + (o.failure ? " failed" : "") +
                     (o.cancelled ? " cancelled" : ""));
        }));
    EXPECT_TRUE(runner.busy());
    EXPECT_THROW(runner.start(std::make_unique<FunctionJob>([](Progress&) {})), std::logic_error);
    runner.waitIdle();
    EXPECT_FALSE(runner.busy());
    EXPECT_NE(workerThread, rec.uiThread);
    EXPECT_FALSE(rec.offThread);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"Writing 25 1/3", "Writing 50 2/3",
                                                    "Writing 75 3/3", "Done 100", "finish"}));
}

TEST(JobRunner, CancelStopsTheWorkAndFailuresReachFinish) {
    HeadlessJobRunner runner;
    std::optional<JobOutcome> outcome;
    std::atomic<bool> started{false};
    runner.start(std::make_unique<FunctionJob>(
        [&](Progress& progress) {
            started = true;
            while (!progress.cancelled()) std::this_thread::yield();
        },
        [&](const JobOutcome& o) { outcome = o; }));
    while (!started) std::this_thread::yield();
    runner.cancel();
    runner.waitIdle();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_FALSE(outcome->failure);

    outcome.reset();
    runner.start(std::make_unique<FunctionJob>(
        [](Progress&) { throw std::runtime_error("The file could not be written."); },
        [&](const JobOutcome& o) { outcome = o; }));
    runner.waitIdle();
    ASSERT_TRUE(outcome && outcome->failure);
    EXPECT_FALSE(outcome->cancelled);
    try {
        std::rethrow_exception(outcome->failure);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The file could not be written.");
    }
}

TEST(JobRunner, RunHereReportsAtOnceAndFinishesAfterRun) {
    HeadlessJobRunner runner;
    std::vector<std::string> events;
    runner.setProgressSink([&](const JobProgress& p) { events.push_back(p.text); });
    FunctionJob job(
        [&](Progress& progress) {
            progress.report({10, "Erasing...", std::nullopt, std::nullopt});
            events.push_back("working");
            throw std::runtime_error("no answer");
        },
        [&](const JobOutcome& o) { events.push_back(o.failure ? "finish failed" : "finish"); });
    JobOutcome outcome = runner.runHere(job);
    EXPECT_TRUE(outcome.failure);
    EXPECT_EQ(events, (std::vector<std::string>{"Erasing...", "working", "finish failed"}));
    EXPECT_EQ(runner.runPending(), 0);  // nothing went through the queue
    EXPECT_FALSE(runner.busy());
}

TEST(JobRunner, DestroyingTheRunnerCancelsAndDropsTheFinish) {
    bool finished = false;
    std::atomic<bool> sawCancel{false};
    {
        HeadlessJobRunner runner;
        runner.start(std::make_unique<FunctionJob>(
            [&](Progress& progress) {
                while (!progress.cancelled()) std::this_thread::yield();
                sawCancel = true;
            },
            [&](const JobOutcome&) { finished = true; }));
    }
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(finished);
}
