// Reading speed of a large test file: 100,000 records of about 70 characters each.
// Usage: bench_object_stream_read [OUTFILE]  (OUTFILE receives the generated stream, so that
// other readers can be timed on the same bytes).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "model/object_stream.h"

using namespace hyx;

int main(int argc, char** argv) {
    auto doc = Value::map();
    auto records = Value::list();
    for (int i = 0; i < 100000; ++i) {
        char buf[160];
        std::snprintf(
            buf, sizeof buf,
            "%d,%d,%d,0.%04d,945.%d,24.97,2.88,24.6810,5,1,1,%d,0,0,0,-0.0034,0,10,0.000000", i,
            409321604 + 60 * i, 258 + 60 * i, i % 10000, i % 10, i / 5000);
        records->items().push_back(Value::text(buf));
    }
    doc->set("data", records);
    doc->set("name", Value::text("bench"));
    std::string bytes = writeObjectStream(doc, LineEnd::CRLF);
    if (argc > 1) std::ofstream(argv[1], std::ios::binary) << bytes;

    double best = 1e9;
    for (int run = 0; run < 10; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        ValuePtr v = readObjectStream(bytes);
        auto t1 = std::chrono::steady_clock::now();
        if (v->get("data")->items().size() != 100000) return 1;
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::printf("read %.1f MB with 100000 records: best of 10 runs %.2f ms\n", bytes.size() / 1e6,
                best);
    return 0;
}
