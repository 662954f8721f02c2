// Splitting independent pieces of work over a few threads: task(i, worker) runs once for each
// i in [0, count), on the calling thread (worker 0) and on up to threads - 1 helpers (workers
// 1, 2, ...), so that each worker can keep scratch space of its own. Returns after the last
// task. The tasks must not throw.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace hyx {

// The workers worth starting for `count` tasks: at most `limit` and the machine's cores.
inline unsigned workersFor(std::size_t count, unsigned limit = 4) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>({count, limit, cores}));
}

template <class Task>
void parallelFor(std::size_t count, unsigned threads, Task&& task) {
    if (threads < 2 || count < 2) {
        for (std::size_t i = 0; i < count; ++i) task(i, 0u);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&](unsigned worker) {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) task(i, worker);
    };
    std::vector<std::thread> helpers;
    for (unsigned w = 1; w < threads; ++w) helpers.emplace_back(work, w);
    work(0);
    for (auto& h : helpers) h.join();
}

}  // namespace hyx
