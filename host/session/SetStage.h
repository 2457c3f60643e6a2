// SetStage: the words of each stage of a "Set", for every face that shows the
// progress (the terminal's box, the Windows host's dialog). Which stage a
// progress value belongs to is the page's own business, beside its timings
// (formview/CommStages.h): below 40 the settings are being written; 40 to 49
// the printer, which took them, restarts (the first wait); 50 to 79 the page
// asks whether it is back and waits for it to be ready; from 80 it reads the
// settings back; 100, which the page reports at the end whatever the
// outcome, is the finish.
//
// One stage has no value of its own: when the connection was lost during the
// read-back, the page closes the port and connects again, reporting nothing
// until it is through. StageTracker tells it from what the port reports: the
// page closed the port after the read-back's last value, and an open or a
// preparation step has failed since, with no open that worked after it. A
// reconnect that works at once (the end of every healthy "Set") is not one.
//
// StageText: no state, any thread. StageTracker: Begin and Value on the
// user-interface thread, Port on the thread that used the port (the
// worker's), Words on either.
#pragma once

#include <atomic>
#include <cstdint>

#include "formview/CommStages.h"
#include "host/hostkit/HostPrinterPort.h"
#include "host/session/UtilityTexts.h"

namespace larkspur {

using ::SetStage;
using ::StageOfProgress;

UiText StageText(SetStage stage);

class StageTracker {
public:
    // A run starts: nothing read back yet.
    void Begin();
    // The page reported `percent`; `portCloses` is the port's count of
    // closes now (HostPrinterPort::Activity::closes).
    void Value(int32_t percent, uint32_t portCloses);
    // The port told `event`; answers whether the words changed.
    bool Port(HostPrinterPort::PortEvent event, uint32_t portCloses);
    // The words to show now.
    UiText Words() const;

private:
    std::atomic<int32_t> percent{0};
    std::atomic<bool> readBackBegan{false};
    std::atomic<bool> reconnecting{false};
    std::atomic<uint32_t> closesAtValue{0};
};

}  // namespace larkspur
