// Opening and processing a large test file: our reader, processing and table/series builder
// against Python's pickle.loads of the same file (best of several runs each).
//
// usage: bench_open_process [FILE] [RECORDS]
//   FILE defaults to big.hyx in the current folder; it is made with RECORDS (default 100000)
//   records when it does not exist.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_file.h"
#include "model/processing.h"
#include "model/series_builder.h"
#include "model/test_document.h"
#include "support/memory_tuning.h"

extern char** environ;

namespace {

using namespace hyx;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr const char* kPython = "/usr/bin/python3";

// Runs Python on the file and returns its best pickle.loads time in seconds (negative on
// failure); `first` is the time of its first run in the fresh process. The file is read and its
// line ends turned to LF before timing.
double pythonBest(const std::string& path, double& first, long& peakKb) {
    const std::string script =
        "import pickle, sys, time\n"
        "raw = open(sys.argv[1], 'rb').read().replace(b'\\r\\n', b'\\n')\n"
        "times = []\n"
        "for _ in range(" +
        std::to_string(kRuns) +
        "):\n"
        "    t = time.perf_counter(); d = pickle.loads(raw, encoding='latin1')\n"
        "    times.append(time.perf_counter() - t); del d\n"
        // VmHWM: ru_maxrss of a spawned child would include what it inherited from us.
        "hwm = [l.split()[1] for l in open('/proc/self/status') if l.startswith('VmHWM')][0]\n"
        "print(min(times), times[0], hwm)\n";
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv{const_cast<char*>(kPython), const_cast<char*>("-c"),
                            const_cast<char*>(script.c_str()), const_cast<char*>(path.c_str()),
                            nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double best = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(out.c_str(), "%lf %lf %ld", &best, &first, &peakKb) != 3) {
        return -1;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    hyx::tuneAllocatorForLargeTables();
    const std::filesystem::path path = argc > 1 ? argv[1] : "big.hyx";
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
    try {
        if (!std::filesystem::exists(path)) {
            std::printf("making %s with %d records...\n", path.c_str(), count);
            makeBenchFile(path, count);
        }
        ViewState view;
        double bestOpen = 1e9, bestProcess = 1e9, bestAll = 1e9;
        std::size_t rows = 0;
        for (int run = 0; run < kRuns; ++run) {
            const auto t0 = Clock::now();
            ValuePtr doc = readTestFile(path);
            const auto t1 = Clock::now();
            ProcessedData processed = analyzeFileData(*doc);
            const auto t2 = Clock::now();
            auto built = genPlotAndTableData(*doc, view);
            const auto t3 = Clock::now();
            rows = built ? built->table.rowCount() : 0;
            auto sec = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
            bestOpen = std::min(bestOpen, sec(t0, t1));
            bestProcess = std::min(bestProcess, sec(t1, t2));
            // The builder processes the document itself; the whole path is open + build.
            bestAll = std::min(bestAll, sec(t0, t1) + sec(t2, t3));
        }
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("file:                   %s (%ju bytes, %zu table rows)\n", path.c_str(),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(path)), rows);
        std::printf("open (read + parse):    %.4f s\n", bestOpen);
        std::printf("process (analyze):      %.4f s\n", bestProcess);
        std::printf("open + table + series:  %.4f s\n", bestAll);
        std::printf("peak memory (ours):     %.1f MB\n", ru.ru_maxrss / 1024.0);
        long pyPeak = 0;
        double pyFirst = 0;
        const double py = pythonBest(path.string(), pyFirst, pyPeak);
        if (py <= 0) {
            std::printf("pickle.loads:           not measured (%s failed)\n", kPython);
            return 0;
        }
        std::printf("pickle.loads:           %.4f s (first run %.4f s, peak %.1f MB)\n", py,
                    pyFirst, pyPeak / 1024.0);
        std::printf("ratio ours/pickle:      %.2f (goal <= 1.0, aim 0.5)\n", bestAll / py);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_open_process: %s\n", e.what());
        return 1;
    }
}
