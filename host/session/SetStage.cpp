#include "host/session/SetStage.h"

namespace larkspur {

SetStage StageOfProgress(int percent) {
    if (percent >= 100) return SetStage::kFinishing;
    if (percent >= 60) return SetStage::kReadingBack;
    if (percent >= 50) return SetStage::kPolling;
    if (percent >= 40) return SetStage::kRestarting;
    return SetStage::kWriting;
}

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

}  // namespace larkspur
