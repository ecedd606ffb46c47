// Properties of the media pseudo-objects, read and written through the
// property syntax («MIDIの位置», «MP3のボリューム右は50»).
#include <cmath>

#include "core/textops.h"
#include "media/media.h"
#include "media/media_objects.h"

namespace vel::media {

namespace {

// Minutes (at least two digits) and seconds of a time in milliseconds.
QString mmss(double ms) {
    // Rounds to whole seconds before splitting, so 61500 ms gives llround(61.5) = 62 and "01:02";
    // minutes are padded to at least two digits but never cut, so 6000000 ms gives "100:00".
    const qint64 seconds = std::llround(ms / 1000.0);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A device answer that is no number counts as 0, so a device that is not open reads as position
// and length 0 rather than failing.
double replyNumber(const QString& reply) {
    return parseNumber(reply).value_or(0);
}

// Blanks are trimmed first, and full-width and ASCII spellings are accepted alike; "メディア" maps to
// kAll, which readProperty and writeProperty resolve to the device started last. Any other name
// gives nullopt, which makes isMediaObject false and mediaPropertyAccess leave the name to other
// layers.
std::optional<Kind> pseudoKind(const QString& raw) {
    const QString name = trimBlanks(raw);
    if (name == QStringLiteral("メディア")) return kAll;
    if (name == QStringLiteral("ＭＩＤＩ") || name == QStringLiteral("MIDI")) return kMidi;
    if (name == QStringLiteral("ＣＤ") || name == QStringLiteral("CD")) return kCd;
    if (name == QStringLiteral("ＭＰ３") || name == QStringLiteral("MP3")) return kMp3;
    if (name == QStringLiteral("ビデオ") || name == QStringLiteral("動画")) return kVideo;
    return std::nullopt;
}

}  // namespace

bool isMediaObject(const QString& name) {
    return pseudoKind(name).has_value();
}

// An unknown word reports error 102 but still returns an empty string rather than nullopt, so the
// caller treats the media object as handled. A write evaluates the value text before passing it
// on.
std::optional<QString> mediaPropertyAccess(Engine& e, bool get, const QString& name,
                                           const QString& word, const QString& value) {
    const std::optional<Kind> kind = pseudoKind(name);
    if (!kind) return std::nullopt;
    MediaSystem& m = MediaSystem::of(e);
    const QString w = trimBlanks(word);
    if (get) {
        std::optional<QString> r = m.readProperty(*kind, w);
        if (!r) {
            e.reportError(102, kStyleInfo, w);
            return QString();
        }
        return r;
    }
    if (!m.writeProperty(*kind, w, e.evaluateValue(value))) e.reportError(102, kStyleInfo, w);
    return QString();
}

// Before anything has played (state_[0] is 0), 状態 answers "停止中" and every other word answers empty
// without error 102. kMelody and any other kind without a case give nullopt, and so error 102.
std::optional<QString> MediaSystem::readProperty(Kind kind, const QString& word) {
    if (kind == kAll) {
        if (state_[0] == 0) {
            if (word == QStringLiteral("状態")) return QStringLiteral("停止中");
            return QString();  // nothing played yet: nothing to tell
        }
        kind = Kind(state_[0]);
    }
    switch (kind) {
        case kMidi:
            return midiProperty(word);
        case kVideo:
            return videoProperty(word);
        case kCd:
            return cdProperty(word);
        case kMp3:
            return mp3Property(word);
        default:
            return std::nullopt;
    }
}

std::optional<QString> MediaSystem::midiProperty(const QString& word) {
    if (word == QStringLiteral("状態")) return status(kMidi);
    if (word == QStringLiteral("タイトル")) return midiTitle_;
    // Both MCI queries run before the word is matched, even for an unknown word. 位置 and 長さ give
    // the answers divided by 100, while 時間 and 現在時間 pass the raw answers to mmss as milliseconds.
    const double position = replyNumber(mciReply(QStringLiteral("status midifile position")));
    const double length = replyNumber(mciReply(QStringLiteral("status midifile length")));
    if (word == QStringLiteral("位置")) return formatNumber(position / 100);
    if (word == QStringLiteral("長さ")) return formatNumber(length / 100);
    if (word == QStringLiteral("時間")) return mmss(length);
    if (word == QStringLiteral("現在時間")) return mmss(position);
    return std::nullopt;
}

std::optional<QString> MediaSystem::videoProperty(const QString& word) {
    if (word == QStringLiteral("状態")) return status(kVideo);
    // Here the divisor is 1000: a length answer of 90000 gives 長さ as formatNumber(90) and 時間 as
    // "01:30".
    const double position = replyNumber(mciReply(QStringLiteral("status Animation position")));
    const double length = replyNumber(mciReply(QStringLiteral("status Animation length")));
    if (word == QStringLiteral("位置")) return formatNumber(position / 1000);
    if (word == QStringLiteral("長さ")) return formatNumber(length / 1000);
    if (word == QStringLiteral("時間")) return mmss(length);
    if (word == QStringLiteral("現在時間")) return mmss(position);
    return std::nullopt;
}

std::optional<QString> MediaSystem::cdProperty(const QString& word) {
    if (word == QStringLiteral("状態")) return status(kCd);
    // The position answer is cut at fixed places: for "03:01:25:00", 現在トラック is "03" and 現在時間 is
    // mid(3, 5) = "01:25". 時間 asks the length of that track by its integer number ("03" becomes
    // 3), and 総時間 keeps the first five characters of the disc length.
    const QString position = mciReply(QStringLiteral("status cdaudio position"));
    if (word == QStringLiteral("現在時間")) return position.mid(3, 5);
    if (word == QStringLiteral("現在トラック")) return position.left(2);
    if (word == QStringLiteral("時間"))
        return mciReply(QStringLiteral("status cdaudio length track ") +
                        QString::number(position.left(2).toInt()))
            .mid(3, 5);
    if (word == QStringLiteral("総時間"))
        return mciReply(QStringLiteral("status cdaudio length")).left(5);
    if (word == QStringLiteral("トラック数"))
        return mciReply(QStringLiteral("status cdaudio number of tracks"));
    return std::nullopt;
}

std::optional<QString> MediaSystem::mp3Property(const QString& word) {
    // Info and settings are read even when no file is open; only 位置, 時間 and 現在時間 check isOpen. レート
    // falls back to the file's sample rate while the rate setting is 0.
    const Mp3Info& i = mp3_.info();
    const AudioEffects& s = mp3_.settings();
    const bool open = mp3_.isOpen();
    if (word == QStringLiteral("ファイル名")) return mp3File_;
    if (word == QStringLiteral("状態")) return status(kMp3);
    if (word == QStringLiteral("位置")) return QString::number(open ? mp3_.positionSeconds() : 0);
    if (word == QStringLiteral("長さ") || word == QStringLiteral("秒"))
        return QString::number(i.seconds);
    if (word == QStringLiteral("時間")) return open ? mmss(i.seconds * 1000.0) : QString();
    if (word == QStringLiteral("現在時間")) return open ? mmss(mp3_.positionMs()) : QString();
    if (word == QStringLiteral("タイトル")) return i.title;
    if (word == QStringLiteral("アーティスト")) return i.artist;
    if (word == QStringLiteral("アルバム")) return i.album;
    if (word == QStringLiteral("サンプルレート")) return QString::number(i.sampleRate);
    if (word == QStringLiteral("ビットレート")) return QString::number(i.bitRate);
    if (word == QStringLiteral("スピーカ"))
        return i.channels == 2 ? QStringLiteral("ステレオ") : QStringLiteral("モノラル");
    if (word == QStringLiteral("ボリューム左")) return QString::number(s.volumeLeft);
    if (word == QStringLiteral("ボリューム右")) return QString::number(s.volumeRight);
    if (word == QStringLiteral("レート")) return QString::number(s.rate ? s.rate : i.sampleRate);
    if (word == QStringLiteral("再生速度")) return QString::number(s.speed);
    if (word == QStringLiteral("ピッチ")) return QString::number(s.pitch);
    return std::nullopt;
}

// Writing through "メディア" before anything has played succeeds silently. The MIDI seek multiplies by
// 100 (12.5 becomes 1250). For the CD, 現在時間 keeps the first three characters of the position and
// appends the raw value text: position "03:01:25:00" with "02:10" sends "play cdaudio from
// 03:02:10". 現在トラック 5 sends "5:00:00:00". Unmatched kinds and words return false, and so error
// 102.
bool MediaSystem::writeProperty(Kind kind, const QString& word, const QString& value) {
    if (kind == kAll) {
        if (state_[0] == 0) return true;
        kind = Kind(state_[0]);
    }
    const double number = parseNumber(value).value_or(0);
    if (kind == kMidi && word == QStringLiteral("位置")) {
        mci(QStringLiteral("seek midifile to ") + QString::number(std::llround(number * 100)),
            nullptr, false);
        return true;
    }
    if (kind == kVideo && word == QStringLiteral("位置")) {
        // Milliseconds as a 32-bit number: long videos seek past 32.7 s too.
        mci(QStringLiteral("seek Animation to ") + QString::number(toInt32(number)), nullptr,
            false);
        return true;
    }
    if (kind == kCd && word == QStringLiteral("現在時間")) {
        const QString position = mciReply(QStringLiteral("status cdaudio position"));
        mci(QStringLiteral("play cdaudio from ") + position.left(3) + value, nullptr, true);
        return true;
    }
    if (kind == kCd && word == QStringLiteral("現在トラック")) {
        mci(QStringLiteral("play cdaudio from ") + QString::number(qint16(number)) +
                QStringLiteral(":00:00:00"),
            nullptr, true);
        return true;
    }
    if (kind == kMp3) return writeMp3(word, value);
    return false;
}

bool MediaSystem::writeMp3(const QString& word, const QString& value) {
    // The number is truncated to int. ファイル名 passes the raw text and counts as written whatever
    // openMp3 returns. A refused setting reports 403 yet returns true, so error 102 is not
    // reported as well.
    const int number = int(parseNumber(value).value_or(0));
    if (word == QStringLiteral("ファイル名")) {
        openMp3(value);
        return true;
    }
    if (word == QStringLiteral("位置")) {
        mp3_.seekSeconds(number);
        return true;
    }
    static const QStringList tagWords = {
        QStringLiteral("タイトル"), QStringLiteral("アーティスト"), QStringLiteral("アルバム"),
        QStringLiteral("コメント"), QStringLiteral("リリース年"),   QStringLiteral("ジャンル")};
    if (tagWords.contains(word)) return writeMp3Tag(word, value);
    static const QStringList settings = {
        QStringLiteral("ボリューム"),   QStringLiteral("ボリューム左"),
        QStringLiteral("ボリューム右"), QStringLiteral("レート"),
        QStringLiteral("モード"),       QStringLiteral("再生速度"),
        QStringLiteral("ピッチ")};
    if (!settings.contains(word)) return false;
    if (!setMp3Setting(word, number)) engine_.reportError(403, kStyleError);
    return true;
}

// A setting outside its range is refused (403); the others hold for every file
// opened after them and change the one playing now.
bool MediaSystem::setMp3Setting(const QString& word, int n) {
    // Changes go to a copy, so a refused value leaves every setting as it was. "ボリューム" sets both
    // channels, while 左 and 右 set only their own. モード writes the rate: 0 gives 24000 and 1 gives
    // 12000. Otherwise the word is 再生速度 or ピッチ, both limited to 25–400.
    AudioEffects s = mp3_.settings();
    if (word.startsWith(QStringLiteral("ボリューム"))) {
        if (n < 0 || n > 100) return false;
        if (word != QStringLiteral("ボリューム右")) s.volumeLeft = n;
        if (word != QStringLiteral("ボリューム左")) s.volumeRight = n;
    } else if (word == QStringLiteral("レート")) {
        if (n < 8000 || n > 48000) return false;
        s.rate = n;
    } else if (word == QStringLiteral("モード")) {
        if (n != 0 && n != 1) return false;
        s.rate = n == 0 ? 24000 : 12000;
    } else {
        if (n < 25 || n > 400) return false;
        (word == QStringLiteral("再生速度") ? s.speed : s.pitch) = n;
    }
    // The copy is stored first so that applySettings works on the new values.
    mp3_.settings() = s;
    mp3_.applySettings();
    return true;
}

// Changing a tag changes the file: the security rule applies.
bool MediaSystem::writeMp3Tag(const QString& word, const QString& value) {
    // With no file or a refusing guard, the write counts as done with no change and no error. The
    // year keeps at most five characters; the genre is clamped to 0–255, with "300" becoming 255,
    // "-4" becoming 0 and a non-number becoming 255.
    if (mp3File_.isEmpty()) return true;
    if (!engine_.guard()) return true;
    Mp3Info info = mp3_.info();
    if (word == QStringLiteral("タイトル"))
        info.title = value;
    else if (word == QStringLiteral("アーティスト"))
        info.artist = value;
    else if (word == QStringLiteral("アルバム"))
        info.album = value;
    else if (word == QStringLiteral("コメント"))
        info.comment = value;
    else if (word == QStringLiteral("リリース年"))
        info.year = value.left(5);
    else
        info.genre = std::clamp(int(parseNumber(value).value_or(255)), 0, 255);
    // On failure error 402 is reported and the stored info stays as it was; only a successful
    // write replaces it, so reads keep matching the file.
    if (!writeMp3Tags(mp3File_, info)) {
        engine_.reportError(402, kStyleError, QString::number(int(kMp3Unreadable)));
        return true;
    }
    mp3_.info() = info;
    return true;
}

}  // namespace vel::media
