#pragma once

// Every message the program adds for the user, in one place. Each names the file or folder
// and the reason.

#include <QString>

namespace velmira::messages {

// A name from outside (a file, a folder, a decoder's) kept apart for bidirectional text: a
// right-to-left mark or override inside it reorders the name alone, never the words around it.
inline QString isolated(const QString& name) {
    return QChar(0x2068) + name + QChar(0x2069);
}

// The player control.
inline QString playing(const QString& file) {
    return QStringLiteral("再生中: %1").arg(isolated(file));
}
inline QString paused(const QString& file) {
    return QStringLiteral("一時停止: %1").arg(isolated(file));
}
inline QString stopped(const QString& file) {
    return QStringLiteral("停止: %1").arg(isolated(file));
}
inline QString finished(const QString& file) {
    return QStringLiteral("再生終了: %1").arg(isolated(file));
}
inline QString closed() {
    return QStringLiteral("閉じました");
}
inline QString nothingOpen() {
    return QStringLiteral("開いているファイルはありません");
}
inline QString noFileName() {
    return QStringLiteral("ファイル名が指定されていません");
}
inline QString fileMissing(const QString& file) {
    return QStringLiteral("ファイルが見つかりません: %1").arg(isolated(file));
}
inline QString fileUnreadable(const QString& file, const QString& reason) {
    return QStringLiteral("ファイルを読めません: %1（%2）").arg(isolated(file), reason);
}
inline QString cannotPlay(const QString& file, const QString& reason) {
    return QStringLiteral("再生できません: %1（%2）").arg(isolated(file), reason);
}
inline QString silentPlayback() {
    return QStringLiteral("音声デバイスがないため、音なしで再生します");
}
inline QString unknownCommand(const QString& command) {
    return QStringLiteral("不明なコマンドです: %1").arg(command);
}
inline QString opening(const QString& file) {
    return QStringLiteral("開いています: %1").arg(isolated(file));
}
inline QString emptyFile(const QString& file) {
    return QStringLiteral("ファイルが空です: %1").arg(isolated(file));
}
inline QString isFolder() {
    return QStringLiteral("ファイルではなくフォルダーです");
}
inline QString notAFile() {
    return QStringLiteral("普通のファイルではありません");
}
inline QString unknownDevice(const QString& file, const QString& device) {
    return QStringLiteral("開けません: %1（デバイスの種類「%2」は使えません）").arg(isolated(file), device);
}
inline QString deviceMismatch(const QString& file, const QString& device) {
    return QStringLiteral("開けません: %1（デバイス「%2」で再生できる形式ではありません）")
        .arg(isolated(file), device);
}
inline QString noSoundFont(const QString& file) {
    return QStringLiteral(
               "MIDI を再生できません: %1（音源のサウンドフォントがありません。sounds/sf2 に置いてください）")
        .arg(isolated(file));
}
inline QString readFailed() {
    return QStringLiteral("ファイルを読み込めません");
}
inline QString unknownFormat() {
    return QStringLiteral("ファイルの形式を判別できません");
}
inline QString corruptFile() {
    return QStringLiteral("ファイルが壊れているか、途中で切れています");
}
inline QString noResponse() {
    return QStringLiteral("開こうとしましたが応答がありません。ファイルが壊れている可能性があります");
}
inline QString audioDeviceFailed() {
    return QStringLiteral("音声デバイスで再生できません");
}
// What lacks when no installed part decodes a stream: its format by the name the media framework
// gives it ("H.264 (Main Profile)", "video/x-avi-unknown").
inline QString noVideoDecoder(const QString& format) {
    return QStringLiteral("この形式の映像を再生する部品がありません: %1").arg(isolated(format));
}
inline QString noAudioDecoder(const QString& format) {
    return QStringLiteral("この形式の音声を再生する部品がありません: %1").arg(isolated(format));
}
inline QString decoderMissingNote(const QString& format) {
    return QStringLiteral("この形式を再生する部品がありません: %1").arg(isolated(format));
}
// Beside the time while a file plays without sound; the whole note is its tooltip.
inline QString silentMark() {
    return QStringLiteral("音なし");
}
inline QString nothingToPlay() {
    return QStringLiteral("再生するファイルがありません。メディアのファイル一覧でダブルクリックしてください");
}
inline QString nothingToPause() {
    return QStringLiteral("一時停止できません: 開いているファイルがありません");
}
inline QString nothingToStop() {
    return QStringLiteral("停止できません: 開いているファイルがありません");
}
inline QString nothingToRewind() {
    return QStringLiteral("最初に戻せません: 開いているファイルがありません");
}
inline QString stoppedPlayAgain(const QString& file) {
    return QStringLiteral("停止しました: %1（再生ボタンで最初から再生します）").arg(isolated(file));
}

inline QString refersElsewhere() {
    return QStringLiteral("他のファイルやネットワークを参照する形式のため、再生しません");
}
inline QString frameTooLarge(int side) {
    return QStringLiteral("映像の大きさが上限（縦横 %1 画素）を超えています").arg(side);
}
inline QString tooManyStreams(int limit) {
    return QStringLiteral("トラックの数が上限（%1）を超えています").arg(limit);
}
inline QString encrypted() {
    return QStringLiteral("暗号化されています");
}
inline QString unsupportedVariant() {
    return QStringLiteral("この形式のこの種類には対応していません");
}
inline QString stalled() {
    return QStringLiteral("読み込みも処理も止まったまま応答がありません");
}
inline QString playbackProblem() {
    return QStringLiteral("再生中に問題が起きました");
}
inline QString stillOpening(const QString& file) {
    return QStringLiteral("開いています（時間がかかっています）: %1").arg(isolated(file));
}

// The end of the player control's messages.

// The folder browsers.
inline QString folderUnreadable(const QString& folder, const QString& reason) {
    return QStringLiteral("フォルダーを読めません: %1（%2）").arg(isolated(folder), reason);
}
inline QString driveNotMounted(const QString& drive) {
    return QStringLiteral("ドライブを読めません: %1（マウントされていません）").arg(isolated(drive));
}
inline QString accessDenied() {
    return QStringLiteral("アクセスが拒否されました");
}
inline QString folderMissing() {
    return QStringLiteral("フォルダーが見つかりません");
}
inline QString notAFolder() {
    return QStringLiteral("フォルダーではありません");
}
inline QString linkLoop() {
    return QStringLiteral("シンボリックリンクが循環しています");
}
inline QString nameTooLong() {
    return QStringLiteral("パスが長すぎます");
}
inline QString noMedium() {
    return QStringLiteral("メディアが入っていません");
}
inline QString volumeUnreachable() {
    return QStringLiteral("ドライブに接続できません");
}
inline QString inputOutputError() {
    return QStringLiteral("読み込み中にエラーが起きました");
}
inline QString tooManyOpenFiles() {
    return QStringLiteral("このプログラムが開いているファイルが多すぎます");
}
inline QString systemOutOfFiles() {
    return QStringLiteral("システム全体で開いているファイルが多すぎます");
}
inline QString noSuchDevice() {
    return QStringLiteral("デバイスが見つからないか、接続されていません");
}
inline QString fileTooLarge() {
    return QStringLiteral("ファイルが大きすぎて扱えません");
}
inline QString fileBusy() {
    return QStringLiteral("ファイルがほかのプログラムに使われています");
}
inline QString readOnlyVolume() {
    return QStringLiteral("読み取り専用のドライブです");
}
inline QString volumeFull() {
    return QStringLiteral("ドライブに空きがありません");
}
inline QString tryAgainLater() {
    return QStringLiteral("いまは使えません。しばらくしてからもう一度お試しください");
}
inline QString interrupted() {
    return QStringLiteral("読み込みが中断されました");
}
inline QString notSupportedHere() {
    return QStringLiteral("このドライブではこの操作ができません");
}
inline QString volumeDamaged() {
    return QStringLiteral("ドライブのファイルシステムが壊れています");
}
inline QString noKey() {
    return QStringLiteral("暗号化されていて、鍵がないため読めません");
}
inline QString badRequest() {
    return QStringLiteral("このファイルはこの方法では読めません");
}
inline QString tooManyLinks() {
    return QStringLiteral("リンクが多すぎます");
}
inline QString otherFailure(int error) {
    return QStringLiteral("システムのエラーです（番号 %1）").arg(error);
}

// The end of the folder browsers' messages.

// The picture viewer.
inline QString noPictureSelected() {
    return QStringLiteral("ファイルが選ばれていないため、画像を表示できません");
}
inline QString pictureNotShown(const QString& file, const QString& reason) {
    return QStringLiteral("画像を表示できません: %1（%2）").arg(isolated(file), reason);
}
inline QString pictureMissing() {
    return QStringLiteral("ファイルが見つかりません");
}
inline QString pictureNoAccess() {
    return QStringLiteral("ファイルを読む権限がありません");
}
inline QString pictureNotAFile() {
    return QStringLiteral("通常のファイルではありません");
}
inline QString pictureReadError() {
    return QStringLiteral("ファイルを読み込めませんでした");
}
inline QString notAPicture() {
    return QStringLiteral("画像ファイルではないか、対応していない形式です");
}
inline QString pictureDamaged() {
    return QStringLiteral("画像のデータが壊れています");
}
inline QString pictureTruncated() {
    return QStringLiteral("ファイルが途中で切れています");
}
inline QString pictureTooLarge(int width, int height) {
    return QStringLiteral("画像が大きすぎます: %1 × %2 ピクセル").arg(width).arg(height);
}
inline QString pictureTooComplex() {
    return QStringLiteral("画像の構造が複雑すぎるため、読み込みを中止しました");
}

// The end of the picture viewer's messages.

// A list whose folder, or a drive list whose volume, has not answered yet.
inline QString loading() {
    return QStringLiteral("読み込み中…");
}

// Pictures: files far larger than their picture.
inline QString pictureFileTooLarge() {
    return QStringLiteral("ファイルが画像の大きさに比べて大きすぎるため、読み込みませんでした");
}

// The media engine's budgets and endings.
inline QString framePoolTooLarge(long long limitMiB) {
    return QStringLiteral("映像の復号に要るメモリが上限（%1 MiB）を超えています").arg(limitMiB);
}
inline QString fileCutShort() {
    return QStringLiteral("ファイルが途中で切れています");
}

// Shared by the picture viewer, the player and the folder browsers.
inline QString outOfMemory() {
    return QStringLiteral("メモリが足りません");
}

// The end of the shared messages.

}  // namespace velmira::messages
