#include "host/session/SetStage.h"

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

}  // namespace larkspur
