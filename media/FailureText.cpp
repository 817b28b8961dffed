#include "media/FailureText.h"

#include "base/Messages.h"
#include "media/MediaEngine.h"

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
            return failure.detail.isEmpty() ? messages::unsupportedVariant()
                                            : messages::decoderMissingNote(failure.detail);
        case EngineFailure::Kind::AudioDevice:
            return messages::audioDeviceFailed();
        case EngineFailure::Kind::NoResponse:
            return messages::stalled();
        case EngineFailure::Kind::ForeignSource:
            return messages::refersElsewhere();
        case EngineFailure::Kind::FrameTooLarge:
            return messages::frameTooLarge(MediaEngine::kFrameSideLimit);
        case EngineFailure::Kind::TooManyStreams:
            return messages::tooManyStreams(MediaEngine::kStreamLimit);
        case EngineFailure::Kind::Encrypted:
            return messages::encrypted();
        case EngineFailure::Kind::Unsupported:
            return messages::unsupportedVariant();
        case EngineFailure::Kind::FramePoolTooLarge:
            return messages::framePoolTooLarge(MediaEngine::kFramePoolBudgetMiB);
        case EngineFailure::Kind::OutOfMemory:
            return messages::outOfMemory();
        case EngineFailure::Kind::Truncated:
            return messages::fileCutShort();
        case EngineFailure::Kind::NotAFile:
            return messages::notAFile();
        case EngineFailure::Kind::Other:
            break;
    }
    // The engine's own words are English: they go to the log, not to the status line.
    return messages::playbackProblem();
}

}  // namespace velmira
