// What the status line says when GStreamer fails: the kind comes from the error's domain and
// code alone, and the reason shown is Japanese whatever GStreamer's English says.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include "base/Messages.h"
#include "media/FailureText.h"
#include "media/gst/ErrorKind.h"
#include "media/gst/Runtime.h"

namespace velmira::test {
namespace {

using Kind = EngineFailure::Kind;

TEST(FailureKinds, EachDomainAndCodeHasItsKind) {
    ASSERT_TRUE(gst::initialise(nullptr));
    const struct {
        GQuark domain;
        int code;
        Kind kind;
    } table[] = {
        // The file cannot be read.
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, Kind::Unreadable},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ, Kind::Unreadable},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, Kind::Unreadable},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_SEEK, Kind::Unreadable},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED, Kind::Unreadable},
        // An output device is busy or will not take the sound.
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, Kind::AudioDevice},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_WRITE, Kind::AudioDevice},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_WRITE, Kind::AudioDevice},
        // Damage, only where a demuxer or decoder says its data is wrong.
        {GST_STREAM_ERROR, GST_STREAM_ERROR_DEMUX, Kind::Corrupt},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, Kind::Corrupt},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT, Kind::Corrupt},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_WRONG_TYPE, Kind::Corrupt},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, Kind::Corrupt},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_TYPE_NOT_FOUND, Kind::UnknownFormat},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND, Kind::MissingDecoder},
        {GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN, Kind::MissingDecoder},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_DECRYPT, Kind::Encrypted},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_DECRYPT_NOKEY, Kind::Encrypted},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_NOT_IMPLEMENTED, Kind::Unsupported},
        {GST_CORE_ERROR, GST_CORE_ERROR_NEGOTIATION, Kind::Unsupported},
        // Nothing about the file itself.
        {GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE, Kind::Other},
        {GST_CORE_ERROR, GST_CORE_ERROR_THREAD, Kind::Other},
        {GST_LIBRARY_ERROR, GST_LIBRARY_ERROR_INIT, Kind::Other},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NO_SPACE_LEFT, Kind::Other},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_ENCODE, Kind::Other},
        {g_quark_from_static_string("some-plugin-error"), 1, Kind::Other},
    };
    for (const auto& row : table) {
        EXPECT_EQ(int(gst::failureKind(row.domain, row.code)), int(row.kind))
            << g_quark_to_string(row.domain) << " " << row.code;
    }
}

// While memory is short, what may come of it is told as short memory; the engine's own
// refusals and what is plainly the file's stay what they are.
TEST(FailureKinds, ShortMemoryIsToldForWhatMayComeOfIt) {
    const struct {
        Kind kind;
        Kind shortOfMemory;
    } table[] = {
        {Kind::MissingDecoder, Kind::OutOfMemory},
        {Kind::Corrupt, Kind::OutOfMemory},
        {Kind::Other, Kind::OutOfMemory},
        {Kind::NoResponse, Kind::OutOfMemory},
        {Kind::Unsupported, Kind::OutOfMemory},
        {Kind::FrameTooLarge, Kind::FrameTooLarge},
        {Kind::FramePoolTooLarge, Kind::FramePoolTooLarge},
        {Kind::TooManyStreams, Kind::TooManyStreams},
        {Kind::ForeignSource, Kind::ForeignSource},
        {Kind::Unreadable, Kind::Unreadable},
        {Kind::Encrypted, Kind::Encrypted},
        {Kind::Truncated, Kind::Truncated},
    };
    for (const auto& row : table) {
        EXPECT_EQ(int(gst::kindToTell(row.kind, true)), int(row.shortOfMemory)) << int(row.kind);
        EXPECT_EQ(int(gst::kindToTell(row.kind, false)), int(row.kind)) << int(row.kind);
    }
}

TEST(FailureKinds, TheReasonShownIsJapaneseAndKeepsGstreamersWordsOut) {
    const QString english = QStringLiteral("Failed to connect: Short read");
    EXPECT_EQ(failureReason({Kind::Other, english}), QStringLiteral("再生中に問題が起きました"));
    EXPECT_EQ(failureReason({Kind::Corrupt, english}),
              QStringLiteral("ファイルが壊れているか、途中で切れています"));
    EXPECT_EQ(failureReason({Kind::ForeignSource, {}}),
              QStringLiteral("他のファイルやネットワークを参照する形式のため、再生しません"));
    EXPECT_EQ(failureReason({Kind::FrameTooLarge, {}}),
              QStringLiteral("映像の大きさが上限（縦横 8192 画素）を超えています"));
    EXPECT_EQ(failureReason({Kind::TooManyStreams, {}}),
              QStringLiteral("トラックの数が上限（64）を超えています"));
    EXPECT_EQ(failureReason({Kind::OutOfMemory, english}), QStringLiteral("メモリが足りません"));
    EXPECT_EQ(failureReason({Kind::Truncated, {}}), QStringLiteral("ファイルが途中で切れています"));
    EXPECT_EQ(failureReason({Kind::NotAFile, {}}), QStringLiteral("普通のファイルではありません"));
    EXPECT_EQ(failureReason({Kind::FramePoolTooLarge, {}}),
              QStringLiteral("映像の復号に要るメモリが上限（1000 MiB）を超えています"));
    // A file that stops answering is not called damaged.
    const QString stalled = failureReason({Kind::NoResponse, {}});
    EXPECT_FALSE(stalled.contains(QStringLiteral("壊れ"))) << stalled.toStdString();
    // The missing decoder is named by its format, in our own words for what it would play; without
    // a name the reason still reads in Japanese.
    const std::pair<const char*, const char*> missing[] = {
        {"H.264 (Main Profile) decoder",
         "この形式の映像を再生する部品がありません: \u2068H.264 (Main Profile)\u2069"},
        {"video/x-avi-unknown decoder",
         "この形式の映像を再生する部品がありません: \u2068video/x-avi-unknown\u2069"},
        {"JPEG image decoder", "この形式の映像を再生する部品がありません: \u2068JPEG image\u2069"},
        {"MPEG-4 AAC decoder", "この形式の音声を再生する部品がありません: \u2068MPEG-4 AAC\u2069"},
        {"Windows Media Audio 9 decoder",
         "この形式の音声を再生する部品がありません: \u2068Windows Media Audio 9\u2069"},
        {"MIDI", "この形式を再生する部品がありません: \u2068MIDI\u2069"},
    };
    for (const auto& [description, expected] : missing) {
        EXPECT_EQ(failureReason({Kind::MissingDecoder, QString::fromUtf8(description)}).toStdString(),
                  expected);
    }
    EXPECT_EQ(failureReason({Kind::MissingDecoder, {}}),
              QStringLiteral("この形式のこの種類には対応していません"));
    for (Kind kind :
         {Kind::Unreadable, Kind::UnknownFormat, Kind::Corrupt, Kind::AudioDevice, Kind::NoResponse,
          Kind::Other, Kind::ForeignSource, Kind::FrameTooLarge, Kind::TooManyStreams, Kind::Encrypted,
          Kind::Unsupported, Kind::FramePoolTooLarge, Kind::OutOfMemory, Kind::Truncated}) {
        const QString reason = failureReason({kind, english});
        EXPECT_FALSE(reason.contains(QStringLiteral("Failed"))) << int(kind) << " " << reason.toStdString();
    }
}

}  // namespace
}  // namespace velmira::test
