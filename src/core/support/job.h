// Long work as jobs: run(Progress&) does the work, finish() hands the result over on the
// user-interface thread. A JobRunner runs one job at a time, either on a worker thread
// (start) or, for work that has to stay on the user-interface thread such as instrument
// traffic that lets the event loop run between polls, on the calling thread (runHere).
// Progress reports are typed and reach the progress sink on the user-interface thread in
// the order they were made; the finish step comes after the last of them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace hyx {

struct JobProgress {
    double percent = 0;  // 0 to 100
    std::string text;
    std::optional<long> done;  // items so far and in total, when the work counts items
    std::optional<long> total;
};

class Progress {
public:
    virtual ~Progress() = default;
    // Any thread.
    virtual void report(const JobProgress& progress) = 0;
    // True once cancel was asked for; the job stops at its next convenient point.
    virtual bool cancelled() const = 0;
};

struct JobOutcome {
    bool cancelled = false;
    std::exception_ptr failure;  // what run() threw, if anything
};

class Job {
public:
    virtual ~Job() = default;
    virtual void run(Progress& progress) = 0;
    // On the user-interface thread, after run() has returned or thrown.
    virtual void finish(const JobOutcome&) {}
};

// A job made of two functions.
class FunctionJob : public Job {
public:
    FunctionJob(std::function<void(Progress&)> run,
                std::function<void(const JobOutcome&)> finish = {})
        : run_(std::move(run)), finish_(std::move(finish)) {}
    void run(Progress& progress) override { run_(progress); }
    void finish(const JobOutcome& outcome) override {
        if (finish_) finish_(outcome);
    }

private:
    std::function<void(Progress&)> run_;
    std::function<void(const JobOutcome&)> finish_;
};

class JobRunner {
public:
    // Queues work on the user-interface thread, in order (the desktop program's CallAfter).
    using UiPost = std::function<void(std::function<void()>)>;
    using ProgressSink = std::function<void(const JobProgress&)>;

    explicit JobRunner(UiPost post);
    // Cancels a running job and waits for its worker (or lets it end on its own, see
    // setDetachOnDestroy); its finish step is dropped.
    virtual ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Called on the user-interface thread with every report.
    void setProgressSink(ProgressSink sink) { sink_ = std::move(sink); }

    // Runs the job on a worker thread. Throws std::logic_error while another job runs.
    void start(std::unique_ptr<Job> job);
    // Runs the job on the calling (user-interface) thread: reports go straight to the sink,
    // finish follows run. Returns the outcome (a failure is not rethrown).
    JobOutcome runHere(Job& job);
    void cancel();
    // A job is running or its finish step has not run yet.
    bool busy() const { return busy_.load(); }
    // For work that cannot be cancelled midway and may take long (a connection attempt to a
    // server that does not answer): destroying the runner does not wait for the worker, which
    // ends on its own. Its job must then own everything it uses.
    void setDetachOnDestroy(bool detach) { detachOnDestroy_ = detach; }

protected:
    void joinWorker();
    // What the destructors do with a worker still running: join it or let it go.
    void endWorker();

private:
    class WorkerProgress;
    UiPost post_;
    ProgressSink sink_;
    std::atomic<bool> busy_{false};
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::shared_ptr<bool> alive_;
    bool detachOnDestroy_ = false;
    std::thread worker_;
};

// For hyxtool and tests: the "user-interface thread" is whoever calls runPending() or
// waitIdle(); posted work waits in a queue until then.
class HeadlessJobRunner : public JobRunner {
public:
    HeadlessJobRunner();
    ~HeadlessJobRunner() override;
    // Runs the queued work on the calling thread; returns how many items ran.
    int runPending();
    // Runs queued work as it arrives until the job has finished.
    void waitIdle();

private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<std::function<void()>> items;
    };
    explicit HeadlessJobRunner(std::shared_ptr<Queue> queue);
    std::shared_ptr<Queue> queue_;
};

}  // namespace hyx
