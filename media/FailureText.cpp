#include "media/FailureText.h"

#include <cstddef>

#include "base/Messages.h"
#include "media/MediaEngine.h"

namespace velmira {

namespace {

// Formats whose name alone says which kind of stream they carry; a picture format inside a media
// file is its video ("JPEG image" in an AVI).
const char* const kVideoFormats[] = {"H.264", "H.265", "HEVC", "VP8",     "VP9",   "AV1",   "Theora", "JPEG",
                                     "PNG",   "DivX",  "XviD", "Cinepak", "Indeo", "Dirac", "image"};
const char* const kAudioFormats[] = {"AAC", "MP3",  "MPEG-1 Layer", "Vorbis", "Opus", "FLAC", "AC-3",
                                     "DTS", "ALAC", "Speex",        "AMR",    "WMA",  "ADPCM"};

template <std::size_t Count>
bool namesAny(const QString& format, const char* const (&names)[Count]) {
    for (const char* name : names) {
        if (format.contains(QLatin1String(name), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString missingDecoderReason(const QString& description) {
    // The framework describes a missing part in English as "<format> decoder"; the format is a
    // name, the rest is said in our own words.
    QString format = description.trimmed();
    const QLatin1String decoder(" decoder");
    if (format.endsWith(decoder, Qt::CaseInsensitive)) {
        format.chop(decoder.size());
    }
    // "video/x-avi-unknown", "Windows Media Video 9", "H.264 (Main Profile)"
    const bool video =
        format.contains(QLatin1String("video"), Qt::CaseInsensitive) || namesAny(format, kVideoFormats);
    const bool audio =
        format.contains(QLatin1String("audio"), Qt::CaseInsensitive) || namesAny(format, kAudioFormats);
    if (video && !audio) {
        return messages::noVideoDecoder(format);
    }
    if (audio && !video) {
        return messages::noAudioDecoder(format);
    }
    return messages::decoderMissingNote(format);
}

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
                                            : missingDecoderReason(failure.detail);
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
