// The words of a "Set"'s stages, and the one stage the port gives away.
#include "host/session/SetStage.h"

#include <algorithm>

namespace larkspur {

UiText StageText(SetStage stage) {
    switch (stage) {
        case SetStage::kWriting:
            return UiText::kStageWriting;
        case SetStage::kRestarting:
            return UiText::kStageRestarting;
        case SetStage::kPolling:
            return UiText::kStagePolling;
        case SetStage::kReadingBack:
            return UiText::kStageReadingBack;
        case SetStage::kFinishing:
            return UiText::kStageFinishing;
    }
    return UiText::kStageWriting;
}

void StageTracker::Begin() {
    percent.store(0);
    readBackBegan.store(false);
    reconnecting.store(false);
}

void StageTracker::Value(int32_t newPercent, uint32_t portCloses) {
    newPercent = std::clamp<int32_t>(newPercent, 0, kProgressDone);
    percent.store(newPercent);
    if (StageOfProgress(newPercent) == SetStage::kReadingBack) readBackBegan.store(true);
    // A value says where the page is; what the port did before it is over.
    reconnecting.store(false);
    closesAtValue.store(portCloses);
}

bool StageTracker::Port(HostPrinterPort::PortEvent event, uint32_t portCloses) {
    const bool closedSinceValue = portCloses != closesAtValue.load();
    bool now = reconnecting.load();
    if (event == HostPrinterPort::PortEvent::kOpened)
        now = false;
    else if (readBackBegan.load() && closedSinceValue)
        now = true;
    return reconnecting.exchange(now) != now;
}

UiText StageTracker::Words() const {
    if (reconnecting.load()) return UiText::kStageReconnectingReadBack;
    return StageText(StageOfProgress(percent.load()));
}

}  // namespace larkspur
