/*
 * Turns a GStreamer error into the failure the listener hears of, in two steps. failureKind maps
 * the domain and code, then kindToTell may replace the result with OutOfMemory. GstEngine::fail
 * does the second step, with what memoryIsShort finds, before it closes the pipeline, while the
 * pipeline's memory is still held.
 */
#include "media/gst/ErrorKind.h"

#include <gst/gst.h>
#include <sys/mman.h>

#include <cerrno>

namespace velmira::gst {

EngineFailure::Kind failureKind(GQuark domain, int code) {
    using Kind = EngineFailure::Kind;
    // Codes are numbered anew in each domain, so the domain has to be settled first. The domains
    // are quarks looked up at run time, which no case label can take.
    if (domain == GST_RESOURCE_ERROR) {
        switch (code) {
            case GST_RESOURCE_ERROR_NOT_FOUND:
            case GST_RESOURCE_ERROR_OPEN_READ:
            case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
            case GST_RESOURCE_ERROR_READ:
            case GST_RESOURCE_ERROR_SEEK:
            case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
                return Kind::Unreadable;
            // The file is only read, so a busy device or a failed write is put down to the audio
            // output.
            case GST_RESOURCE_ERROR_BUSY:
            case GST_RESOURCE_ERROR_OPEN_WRITE:
            case GST_RESOURCE_ERROR_WRITE:
                return Kind::AudioDevice;
            default:
                return Kind::Other;
        }
    }
    if (domain == GST_STREAM_ERROR) {
        switch (code) {
            case GST_STREAM_ERROR_TYPE_NOT_FOUND:
                return Kind::UnknownFormat;
            case GST_STREAM_ERROR_CODEC_NOT_FOUND:
                return Kind::MissingDecoder;
            case GST_STREAM_ERROR_WRONG_TYPE:
            case GST_STREAM_ERROR_DEMUX:
            case GST_STREAM_ERROR_DECODE:
            case GST_STREAM_ERROR_FORMAT:
            // What a demuxer or parser says when its own data stops it going on.
            case GST_STREAM_ERROR_FAILED:
                return Kind::Corrupt;
            case GST_STREAM_ERROR_DECRYPT:
            case GST_STREAM_ERROR_DECRYPT_NOKEY:
                return Kind::Encrypted;
            case GST_STREAM_ERROR_NOT_IMPLEMENTED:
                return Kind::Unsupported;
            default:
                return Kind::Other;
        }
    }
    if (domain == GST_CORE_ERROR) {
        switch (code) {
            case GST_CORE_ERROR_MISSING_PLUGIN:
                return Kind::MissingDecoder;
            case GST_CORE_ERROR_NEGOTIATION:
                return Kind::Unsupported;
            default:
                return Kind::Other;
        }
    }
    return Kind::Other;
}

bool memoryIsShort() {
    constexpr std::size_t kReservation = std::size_t(256) << 20;
    // No page of the 256 MiB is touched, so the probe costs address space for a moment and no
    // memory.
    void* reserved = mmap(nullptr, kReservation, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
        // Only ENOMEM counts: a mapping refused for another reason says nothing about memory.
        return errno == ENOMEM;
    }
    munmap(reserved, kReservation);
    return false;
}

EngineFailure::Kind kindToTell(EngineFailure::Kind kind, bool memoryShort) {
    using Kind = EngineFailure::Kind;
    switch (kind) {
        case Kind::MissingDecoder:
        case Kind::Corrupt:
        case Kind::NoResponse:
        case Kind::Unsupported:
        case Kind::Other:
            // With memory short, Corrupt becomes OutOfMemory, while Encrypted or Unreadable passes
            // through the default unchanged.
            return memoryShort ? Kind::OutOfMemory : kind;
        default:
            return kind;
    }
}

}  // namespace velmira::gst
