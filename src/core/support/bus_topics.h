// The messages that subsystems exchange on the bus, with the data each carries.
#pragma once

#include <string>

#include "support/message_bus.h"
#include "support/status.h"

namespace hyx {

// The keep-alive's report: the running stage (-1 when none), readings taken since the
// previous ping, and the sorption direction.
struct RecordsUpdate {
    int stage = -1;
    int readings = 0;
    int direction = 0;
};

namespace topics {

inline constexpr Topic<RecordsUpdate> updateRecords{"updateRecords"};
inline constexpr Topic<NoData> lostConnection{"lostConnection"};
inline constexpr Topic<NoData> testFinished{"testFinished"};
// Progress of the wizard's stage transfer, ending in the ready state.
inline constexpr Topic<Status> publishWizStatus{"publishWizStatus"};
inline constexpr Topic<NoData> usbDeviceConnectionChange{"UsbDeviceConnectionChange"};
// Asks the main window to come to the front (restored when minimised, else focused).
inline constexpr Topic<NoData> bringToFront{"BringToFront"};

}  // namespace topics
}  // namespace hyx
