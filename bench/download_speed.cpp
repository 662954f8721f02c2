// Download speed against the simulator with line-rate emulation: a 5,000-record download at
// 115200 baud, as a ratio to the line's limit (bytes on the line x 10 bits / 115200).
// Usage: bench_download_speed [RECORDS]   (hyx-sim is looked for beside this program's folder,
// or named by HYX_SIM)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "comm/port_discovery.h"

static std::string binaryDir() {
    if (const char* sim = std::getenv("HYX_SIM")) {
        return std::filesystem::path(sim).parent_path().string();
    }
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string();
}

#define HYX_BINARY_DIR binaryDir()
#include "sim_process.h"

int main(int argc, char** argv) {
    long records = argc > 1 ? std::atol(argv[1]) : 5000;
    if (records < 1) {
        std::fprintf(stderr, "usage: bench_download_speed [RECORDS]\n");
        return 2;
    }
    try {
        e2e::ScratchDir dir;
        e2e::Sim sim({"--records", std::to_string(records), "--baud-emulation"}, dir);
        hyx::SerialCommOptions options;
        options.settleSeconds = 0;
        auto result = hyx::createCommunicator(sim.path(), options);
        if (!result.comm) throw std::runtime_error("no HYX on " + sim.path());
        result.comm->port().setReadTimeout(5.0);

        auto start = std::chrono::steady_clock::now();
        auto got = result.comm->getSmartDump();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.comm->close();
        if (got != sim.records())
            throw std::runtime_error("the download differs from the stored records");

        // Bytes the instrument put on the line for the packets: each record and its CR, each
        // packet's count-and-checksum line with CR and prompt, and the closing "0 80\r>".
        double bytes = 0;
        for (const auto& r : got) bytes += static_cast<double>(r.size() + 1);
        long packets = (records + 29) / 30;
        bytes += static_cast<double>(packets) * std::string("30 65535\r>").size() + 6;
        double wireSeconds = bytes * 10.0 / 115200.0;
        double ratio = wireSeconds / seconds;
        std::printf("records            %ld\n", records);
        std::printf("bytes on the line  %.0f\n", bytes);
        std::printf("wire limit         %.2f s (%.0f records/s)\n", wireSeconds,
                    records / wireSeconds);
        std::printf("download           %.2f s (%.0f records/s)\n", seconds, records / seconds);
        std::printf("ratio              %.3f (goal >= 0.9)\n", ratio);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_download_speed: %s\n", e.what());
        return 1;
    }
}
