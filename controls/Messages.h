#pragma once

// Every message the program adds for the user, in one place. Each names the file or folder
// and the reason.

#include <QString>

namespace velmira::messages {

// The player control.
inline QString playing(const QString& file) { return QStringLiteral("再生中: %1").arg(file); }
inline QString paused(const QString& file) { return QStringLiteral("一時停止: %1").arg(file); }
inline QString stopped(const QString& file) { return QStringLiteral("停止: %1").arg(file); }
inline QString opened(const QString& file) { return QStringLiteral("開きました: %1").arg(file); }
inline QString finished(const QString& file) { return QStringLiteral("再生終了: %1").arg(file); }
inline QString closed() { return QStringLiteral("閉じました"); }
inline QString nothingOpen() { return QStringLiteral("開いているファイルはありません"); }
inline QString noFileName() { return QStringLiteral("ファイル名が指定されていません"); }
inline QString fileMissing(const QString& file) {
    return QStringLiteral("ファイルが見つかりません: %1").arg(file);
}
inline QString fileUnreadable(const QString& file, const QString& reason) {
    return QStringLiteral("ファイルを読めません: %1（%2）").arg(file, reason);
}
inline QString cannotPlay(const QString& file, const QString& reason) {
    return QStringLiteral("再生できません: %1（%2）").arg(file, reason);
}
inline QString missingDecoder(const QString& file, const QString& decoder) {
    return QStringLiteral("再生できません: %1（デコーダーがありません: %2）").arg(file, decoder);
}
inline QString silentPlayback() {
    return QStringLiteral("音声デバイスが見つからないため、音なしで再生します");
}
inline QString mediaSystemUnavailable(const QString& reason) {
    return QStringLiteral("再生機能を初期化できません（%1）").arg(reason);
}
inline QString unknownCommand(const QString& command) {
    return QStringLiteral("不明なコマンドです: %1").arg(command);
}

// The end of the player control's messages.

// The folder browsers.

// The end of the folder browsers' messages.

// The picture viewer.

// The end of the picture viewer's messages.

}  // namespace velmira::messages
