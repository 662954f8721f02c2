#include "support/job.h"

#include <stdexcept>

namespace hyx {

class JobRunner::WorkerProgress : public Progress {
public:
    WorkerProgress(UiPost post, ProgressSink* sink, std::shared_ptr<bool> alive,
                   std::shared_ptr<std::atomic<bool>> cancel)
        : post_(std::move(post)),
          sink_(sink),
          alive_(std::move(alive)),
          cancel_(std::move(cancel)) {}
    void report(const JobProgress& p) override {
        ProgressSink* sink = sink_;
        auto alive = alive_;
        post_([sink, alive, p] {
            if (*alive && *sink) (*sink)(p);
        });
    }
    bool cancelled() const override { return cancel_->load(); }

private:
    UiPost post_;
    ProgressSink* sink_;
    std::shared_ptr<bool> alive_;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

namespace {

class DirectProgress : public Progress {
public:
    DirectProgress(const JobRunner::ProgressSink& sink, const std::atomic<bool>& cancel)
        : sink_(sink), cancel_(cancel) {}
    void report(const JobProgress& p) override {
        if (sink_) sink_(p);
    }
    bool cancelled() const override { return cancel_.load(); }

private:
    const JobRunner::ProgressSink& sink_;
    const std::atomic<bool>& cancel_;
};

}  // namespace

JobRunner::JobRunner(UiPost post)
    : post_(std::move(post)),
      cancel_(std::make_shared<std::atomic<bool>>(false)),
      alive_(std::make_shared<bool>(true)) {}

JobRunner::~JobRunner() {
    *alive_ = false;
    cancel_->store(true);
    endWorker();
}

void JobRunner::joinWorker() {
    if (worker_.joinable()) worker_.join();
}

void JobRunner::endWorker() {
    if (detachOnDestroy_ && worker_.joinable())
        worker_.detach();
    else
        joinWorker();
}

void JobRunner::start(std::unique_ptr<Job> job) {
    if (busy_.exchange(true)) throw std::logic_error("another job is running");
    joinWorker();
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    auto cancel = cancel_;
    auto alive = alive_;
    auto post = post_;
    std::shared_ptr<Job> shared(std::move(job));
    ProgressSink* sink = &sink_;
    // The worker touches the runner only through posted work, which checks that it is alive.
    worker_ = std::thread([this, shared, cancel, alive, post, sink] {
        WorkerProgress progress(post, sink, alive, cancel);
        JobOutcome outcome;
        try {
            shared->run(progress);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        outcome.cancelled = cancel->load();
        // Posted after every report, so the finish step sees the last of them first.
        post([this, shared, alive, outcome] {
            if (!*alive) return;
            busy_ = false;
            shared->finish(outcome);
        });
    });
}

JobOutcome JobRunner::runHere(Job& job) {
    if (busy_.exchange(true)) throw std::logic_error("another job is running");
    joinWorker();
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    auto cancel = cancel_;
    DirectProgress progress(sink_, *cancel);
    JobOutcome outcome;
    try {
        job.run(progress);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    outcome.cancelled = cancel->load();
    busy_ = false;
    job.finish(outcome);
    return outcome;
}

void JobRunner::cancel() {
    cancel_->store(true);
}

HeadlessJobRunner::HeadlessJobRunner() : HeadlessJobRunner(std::make_shared<Queue>()) {}

HeadlessJobRunner::HeadlessJobRunner(std::shared_ptr<Queue> q)
    : JobRunner([q](std::function<void()> work) {
          {
              std::lock_guard<std::mutex> g(q->mutex);
              q->items.push_back(std::move(work));
          }
          q->cv.notify_all();
      }),
      queue_(std::move(q)) {}

HeadlessJobRunner::~HeadlessJobRunner() {
    cancel();
    endWorker();
}

int HeadlessJobRunner::runPending() {
    int n = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> g(queue_->mutex);
            if (queue_->items.empty()) return n;
            work = std::move(queue_->items.front());
            queue_->items.pop_front();
        }
        work();
        ++n;
    }
}

void HeadlessJobRunner::waitIdle() {
    while (busy()) {
        {
            std::unique_lock<std::mutex> g(queue_->mutex);
            queue_->cv.wait(g, [&] { return !queue_->items.empty(); });
        }
        runPending();
    }
}

}  // namespace hyx
