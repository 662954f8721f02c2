// The communicator against the simulator's instrument logic in-process: identification, the
// packet-wise download and the download into a document, with no terminal and no waiting.
#include <gtest/gtest.h>

#include "app/device_views.h"
#include "comm/record_download.h"
#include "comm/serial_comm_hyx.h"
#include "comm_fake_hyx.h"
#include "model/test_document.h"
#include "sim_transport.h"

using namespace hyx;
using namespace hyx::testsupport;

namespace {

struct Connected {
    SimTransport* sim = nullptr;
    std::unique_ptr<SerialCommHYX> comm;
};

Connected connect(hyxsim::Options options) {
    auto t = std::make_unique<SimTransport>(options);
    Connected c;
    c.sim = t.get();
    c.comm = std::make_unique<SerialCommHYX>(std::move(t), fastOptions());
    return c;
}

TEST(InProcessSimulator, IdentifiesAndReportsItsInformation) {
    hyxsim::Options o;
    o.firmware = "HYX 1.52.20";
    o.serial = "HYX2042";
    o.records = 12;
    auto c = connect(o);
    EXPECT_EQ(c.comm->firmwareString(), "HYX 1.52.20");
    const DeviceInfo info = c.comm->getInfo();
    EXPECT_EQ(info.sn, "HYX2042");
    EXPECT_EQ(info.measurements, 12);
}

TEST(InProcessSimulator, DownloadsEveryRecordInTheInstrumentsOrder) {
    for (long n : {0L, 1L, 95L}) {
        hyxsim::Options o;
        o.records = n;
        auto c = connect(o);
        EXPECT_EQ(c.comm->getSmartDump(), c.sim->instrument().records()) << n << " records";
        EXPECT_EQ(c.sim->baudRate(), 9600) << "the line is back at its normal rate";
    }
}

TEST(InProcessSimulator, DownloadIntoADocumentContinuesFromTheLastRecord) {
    hyxsim::Options o;
    o.records = 40;
    auto c = connect(o);
    ValuePtr doc = createEmptyData();
    EXPECT_EQ(downloadInto(*c.comm, doc).added, 40);
    EXPECT_EQ(downloadInto(*c.comm, doc).added, 0) << "nothing new the second time";
    EXPECT_EQ(nextRecordId(*doc), 40);
}

}  // namespace

TEST(InProcessSimulator, DeviceScreenSourceReadsTheDisplayAndPressesKeys) {
    hyxsim::Options o;
    o.records = 5;
    auto c = connect(o);
    app::DeviceScreenSource source(*c.comm);
    EXPECT_TRUE(source.fast());
    auto first = source.read();
    ASSERT_TRUE(first);
    EXPECT_GT(first->litCount(), 0u);
    EXPECT_FALSE(source.pressKey('x'));
    std::size_t before = c.comm->port().baudRate();
    EXPECT_TRUE(source.pressKey('2'));  // the second page of the display
    auto second = source.read();
    ASSERT_TRUE(second);
    EXPECT_FALSE(*first == *second);
    EXPECT_EQ(c.comm->port().baudRate(), static_cast<int>(before));
}
