// Background work for windows: the result reaches the user-interface side with its progress
// first; a newer request cancels the running one and only the newer result arrives; a task
// destroyed mid-work hands nothing over, and with detach it does not wait for the worker.
// Work is held on latches, never on time.
#include "support/background_task.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace hyx;

namespace {

// Work that says it started and then waits until it is released or cancelled.
struct Gate {
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    void wait(Progress& progress) {
        started.set_value();
        while (released.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
               !progress.cancelled())
            std::this_thread::yield();
    }
};

std::unique_ptr<HeadlessJobRunner> headless(HeadlessJobRunner*& out) {
    auto runner = std::make_unique<HeadlessJobRunner>();
    out = runner.get();
    return runner;
}

}  // namespace

TEST(BackgroundTask, ProgressThenTheResultOrTheFailureOnTheUiSide) {
    HeadlessJobRunner* ui = nullptr;
    BackgroundTask<int> task(headless(ui));
    std::vector<std::string> seen;
    task.setProgressSink([&](const JobProgress& p) { seen.push_back(p.text); });
    const auto uiThread = std::this_thread::get_id();
    std::thread::id workThread;
    task.start(
        [&](Progress& p) {
            workThread = std::this_thread::get_id();
            p.report({50, "half", std::nullopt, std::nullopt});
            return 42;
        },
        [&](int v) { seen.push_back("done " + std::to_string(v)); });
    ui->waitIdle();
    EXPECT_NE(workThread, uiThread);
    EXPECT_EQ(seen, (std::vector<std::string>{"half", "done 42"}));
    EXPECT_FALSE(task.busy());

    // A failure arrives with its own message, and done is not called.
    task.start([](Progress&) -> int { throw std::runtime_error("The catalog cannot be reached."); },
               [&](int) { seen.push_back("done again"); },
               [&](std::exception_ptr e) { seen.push_back(failureText(e)); });
    ui->waitIdle();
    EXPECT_EQ(seen.back(), "The catalog cannot be reached.");
    EXPECT_EQ(seen.size(), 3u);
}

TEST(BackgroundTask, TheLatestRequestWinsAndCancelDropsTheResult) {
    HeadlessJobRunner* ui = nullptr;
    BackgroundTask<std::string> task(headless(ui));
    std::vector<std::string> results;
    Gate first;
    bool firstSawCancel = false;
    task.start(
        [&](Progress& p) {
            first.wait(p);
            firstSawCancel = p.cancelled();
            return std::string("first");
        },
        [&](std::string r) { results.push_back(r); });
    first.started.get_future().wait();
    // A second request while the first runs: the first is cancelled, the second runs after it.
    task.start([](Progress&) { return std::string("second"); },
               [&](std::string r) { results.push_back(r); });
    EXPECT_TRUE(task.busy());
    ui->waitIdle();
    EXPECT_TRUE(firstSawCancel);
    EXPECT_EQ(results, std::vector<std::string>{"second"});

    // Cancelled outright: nothing arrives, and the task takes new work afterwards.
    Gate third;
    task.start(
        [&](Progress& p) {
            third.wait(p);
            return std::string("third");
        },
        [&](std::string r) { results.push_back(r); });
    third.started.get_future().wait();
    task.cancel();
    ui->waitIdle();
    EXPECT_EQ(results.size(), 1u);
    task.start([](Progress&) { return std::string("fourth"); },
               [&](std::string r) { results.push_back(r); });
    ui->waitIdle();
    EXPECT_EQ(results.back(), "fourth");
}

TEST(BackgroundTask, ATaskGoneMidWorkHandsNothingOver) {
    bool delivered = false;
    {  // Cancellable work: the task's end cancels it and waits for the worker.
        // The gate outlives the task, whose end waits for the worker still in the gate.
        Gate gate;
        BackgroundTask<int> task(std::make_unique<HeadlessJobRunner>());
        task.start(
            [&](Progress& p) {
                gate.wait(p);
                return 1;
            },
            [&](int) { delivered = true; });
        gate.started.get_future().wait();
    }
    EXPECT_FALSE(delivered);

    // Work that ignores cancelling (a connection attempt): with detach, the task's end does
    // not wait for it; the worker ends once released and its result is dropped.
    auto release = std::make_shared<std::promise<void>>();
    auto finished = std::make_shared<std::promise<void>>();
    auto started = std::make_shared<std::promise<void>>();
    {
        BackgroundTask<int> task(std::make_unique<HeadlessJobRunner>());
        task.setDetachOnDestroy(true);
        task.start(
            [release, finished, started](Progress&) {
                started->set_value();
                release->get_future().wait();
                finished->set_value();
                return 2;
            },
            [&](int) { delivered = true; });
        started->get_future().wait();
    }
    release->set_value();
    finished->get_future().wait();
    EXPECT_FALSE(delivered);
}
