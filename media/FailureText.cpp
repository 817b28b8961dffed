#include "media/FailureText.h"

#include "controls/Messages.h"

namespace velmira {

QString failureReason(const EngineFailure& failure) {
    switch (failure.kind) {
        case EngineFailure::Kind::Unreadable:
            return messages::readFailed();
        case EngineFailure::Kind::UnknownFormat:
            return messages::unknownFormat();
        case EngineFailure::Kind::Corrupt:
            return messages::corruptFile();
        case EngineFailure::Kind::MissingDecoder:
            return messages::decoderMissingNote(failure.detail);
        case EngineFailure::Kind::AudioDevice:
            return messages::audioDeviceFailed();
        case EngineFailure::Kind::NoResponse:
            return messages::noResponse();
        case EngineFailure::Kind::Other:
            break;
    }
    return messages::playbackFailed(failure.detail);
}

}  // namespace velmira
