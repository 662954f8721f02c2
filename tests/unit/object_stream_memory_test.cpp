// Memory the object-stream reader takes for hostile streams: every heap allocation of this test
// program is counted, so the peak while reading is measured, not estimated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "model/object_stream.h"
#include "model/test_document.h"

namespace {

std::size_t gCurrent = 0;
std::size_t gPeak = 0;

}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    gCurrent += malloc_usable_size(p);
    gPeak = std::max(gPeak, gCurrent);
    return p;
}

void operator delete(void* p) noexcept {
    if (!p) return;
    gCurrent -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

using namespace hyx;
using ::testing::HasSubstr;

namespace {

std::string repeat(const std::string& unit, std::size_t times) {
    std::string s;
    s.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) s += unit;
    return s;
}

struct Outcome {
    bool refused = false;
    std::string message;
    std::size_t peak = 0;  // bytes above what was held before the read
};

Outcome readMeasured(const std::string& bytes) {
    Outcome out;
    const std::size_t base = gCurrent;
    gPeak = base;
    try {
        ValuePtr v = readObjectStream(bytes);
        out.peak = gPeak - base;
    } catch (const ObjectStreamError& e) {
        out.peak = gPeak - base;
        out.refused = true;
        out.message = e.what();
    }
    return out;
}

std::string memoJumps() {
    std::string s = "N";
    for (int i = 1; i <= 3000; ++i) s += "p" + std::to_string(i * 1023) + "\n";
    return s + ".";
}

std::string manyRecords(std::size_t n) {
    ValuePtr doc = createEmptyData();
    std::vector<std::string> lines(
        n, "17,732099840,240,0.1000,1000.0,0.00,4.00,25.0000,5,1,1,0,0,0,0,-0.0034,0,10,0.000000");
    appendRecords(*doc, lines);
    return writeObjectStream(doc, LineEnd::CRLF);
}

}  // namespace

TEST(ObjectStreamMemory, PeakStaysInProportionToTheFile) {
    enum Expect { Read, Refused, Either };
    struct Case {
        const char* name;
        std::string bytes;
        Expect expect;
    };
    const Case cases[] = {
        {"a test of 20,000 records", manyRecords(20000), Read},
        {"3 MB of nulls", repeat("N", 3000000) + ".", Either},
        {"empty lists made and dropped", repeat("(l0", 1000000) + "N.", Refused},
        {"one list pushed again and again", "(l" + repeat("2", 2000000) + ".", Refused},
        {"remembered far apart", memoJumps(), Refused},
        {"small numbers in a list", "(l" + repeat("I7\na", 500000) + ".", Read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = readMeasured(c.bytes);
        EXPECT_LE(o.peak, 16 * c.bytes.size() + (2u << 20)) << "file of " << c.bytes.size();
        if (c.expect == Read) {
            EXPECT_FALSE(o.refused) << o.message;
        }
        if (c.expect == Refused) {
            EXPECT_TRUE(o.refused);
        }
        if (o.refused) {
            EXPECT_THAT(o.message, HasSubstr("out of proportion to the size of the file"));
        }
    }
}
