// Playing, pausing, stopping and repeating media from scripts. Files of each
// kind go to their MCI alias ("midifile", "Animation", "cdaudio") or to the
// MP3 player; the state array tells which device runs and which started last.
#include "media/media.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include "core/textops.h"
#include "media/audio_loader.h"
#include "media/midi_file.h"
#include "media/synth.h"

namespace vel::media {

namespace {

// Shown instead of running anything when a name contains a double quote. Names go into MCI
// commands inside double quotes, and a quote in the name would split the words differently.
const QString kQuoteRefused = QStringLiteral("ファイル名に「\"」は使えません。");

// Keeps a path with blanks as one word for the interpreter, e.g. C:/my song.mid becomes "C:/my
// song.mid".
QString quoted(const QString& name) {
    return u'"' + name + u'"';
}

// Window sound names and the freedesktop sound theme's sounds that stand for them.
QString systemSoundFile(const QString& name) {
    static const QHash<QString, QString> sounds = {
        {QStringLiteral("systemasterisk"), QStringLiteral("dialog-information")},
        {QStringLiteral("systemexclamation"), QStringLiteral("dialog-warning")},
        {QStringLiteral("systemhand"), QStringLiteral("dialog-error")},
        {QStringLiteral("systemquestion"), QStringLiteral("window-question")},
        {QStringLiteral("systemdefault"), QStringLiteral("bell")},
        {QStringLiteral("systemstart"), QStringLiteral("service-login")},
        {QStringLiteral("systemexit"), QStringLiteral("service-logout")},
        {QStringLiteral("mailbeep"), QStringLiteral("message-new-instant")},
        {QStringLiteral("default"), QStringLiteral("bell")},
        {QStringLiteral("mailnotify"), QStringLiteral("message")},
        {QStringLiteral("deviceconnect"), QStringLiteral("device-added")},
        {QStringLiteral("devicedisconnect"), QStringLiteral("device-removed")},
        {QStringLiteral("emptyrecyclebin"), QStringLiteral("trash-empty")},
    };
    // Keys are lower case and the name is lowered, so "SystemHand" and "systemhand" both find
    // dialog-error. An unknown name gives an empty string, meaning nothing to play.
    const QString file = sounds.value(name.toLower());
    if (file.isEmpty()) return QString();
    return QStringLiteral("/usr/share/sounds/freedesktop/stereo/%1.oga").arg(file);
}

bool isCdOperand(const QString& operand) {
    // Only the first two characters count, upper-cased, so "cd", "CD" and "ＣＤ" followed by a drive
    // or track part all go to `playCd`.
    const QString head = operand.left(2).toUpper();
    return head == QStringLiteral("ＣＤ") || head == QStringLiteral("CD");
}

}  // namespace

// Words are compared after trimming blanks, with exact case; full- and half-width spellings are
// listed separately. Any other word, empty included, means `kAll`.
Kind kindOfWord(const QString& raw) {
    const QString word = trimBlanks(raw);
    if (word == QStringLiteral("ＭＩＤＩ") || word == QStringLiteral("MIDI")) return kMidi;
    if (word == QStringLiteral("動画") || word == QStringLiteral("音楽") ||
        word == QStringLiteral("ビデオ"))
        return kVideo;
    if (word == QStringLiteral("ＣＤ") || word == QStringLiteral("CD")) return kCd;
    if (word == QStringLiteral("ＭＰ３") || word == QStringLiteral("MP3")) return kMp3;
    if (word == QStringLiteral("演奏")) return kMelody;
    return kAll;
}

MediaSystem::MediaSystem(Engine& engine) : engine_(engine) {
    mci_.makeDevice = makeMciDevice;
    // Each wait round runs pending events and ends the wait once the script has been asked to
    // stop.
    mci_.waitRound = [this] {
        engine_.processEvents();
        return !engine_.stopRequested;
    };
    // Players loop and the repeat check runs while the script waits in any
    // event loop ("待機", "待て", message boxes, dialogs).
    pollTimer_.setInterval(20);
    // Each tick polls the wave player, reads the MP3 state only while a file is open, then checks
    // whether the last device needs repeating.
    connect(&pollTimer_, &QTimer::timeout, this, [this] {
        wave_.poll();
        if (mp3_.isOpen()) mp3_.state();
        repeatCheck();
    });
}

MediaSystem::~MediaSystem() {
    // Destruction does the same closing as a script's end, including writing the capture file.
    endCleanup();
}

// There is one MediaSystem per Engine. The table holds weak references only. The reset and cleanup
// callbacks hold shared ones, so the system lives as long as the engine keeps those callbacks.
MediaSystem& MediaSystem::of(Engine& e) {
    static QHash<const Engine*, std::weak_ptr<MediaSystem>> systems;
    if (std::shared_ptr<MediaSystem> s = systems.value(&e).lock()) return *s;
    auto s = std::make_shared<MediaSystem>(e);
    systems.insert(&e, s);
    e.onReset([s](Engine&) { s->resetRun(); });
    e.onEndCleanup([s](Engine&) { s->endCleanup(); });
    return *s;
}

void MediaSystem::resetRun() {
    // A reset ends everything the last run started, then clears fallback mode and the MIDI title
    // and restores the MP3 effects. Capture numbering restarts before the new capture run begins.
    endCleanup();
    mp3Fallback_ = false;
    midiTitle_.clear();
    mp3_.settings() = AudioEffects{100, 100, 100, 100, 0, true};
    resetCaptureNumbering();
    capture::startRun();
}

void MediaSystem::endCleanup() {
    // Polling, the disc watch and repeating are switched off before the devices close, so nothing
    // starts one again. `state_` is zeroed after closing, and the capture file is written last.
    pollTimer_.stop();
    watchDisc(false);
    repeatPlay_ = false;
    wave_.close();
    mp3_.close();
    mci_.closeAll();
    if (closeMelody) closeMelody();
    state_ = {};
    capture::writeFile();
}

int MediaSystem::mci(const QString& command, QString* reply, bool report) {
    // The error number is returned whether or not it was reported, so callers passing false can
    // still test it.
    const int error = mci_.send(command, reply);
    if (error != mci::kOk && report) reportMci(error);
    return error;
}

void MediaSystem::reportMci(int error) {
    QString text = mci::Interpreter::errorText(error);
    // Only a missing soundfont gets the device's detail, the soundfont's path, on a second line.
    if (!mci_.lastDetail().isEmpty() && error == mci::kNoSoundfont)
        text += QStringLiteral("\r\n") + mci_.lastDetail();
    engine_.reportError(499, kStyleError, text);
}

// The error number is dropped; callers see only the reply text.
QString MediaSystem::mciReply(const QString& command) {
    QString reply;
    mci_.send(command, &reply);
    return reply;
}

// «「曲.mid」を再生», «CDのドライブEのトラック3を再生», «「a.avi」をウィンドウ１で再生»
void MediaSystem::play(bool repeat) {
    // A CD request is recognised before evaluation, so its operand is split by particles rather
    // than evaluated as a file name.
    if (isCdOperand(engine_.objectOperand)) {
        playCd(repeat);
        return;
    }
    const QString raw = engine_.objectOperand;
    QString name = trimBlanks(engine_.evaluateValue(raw));
    if (name.contains(u'"')) {
        engine_.reportError(499, kStyleError, kQuoteRefused);
        return;
    }
    playFile(name, raw, repeat);
}

void MediaSystem::playCd(bool repeat) {
    // Operands are split at の, ドライブ and トラック. Index 1 is read as the drive and index 2 as the
    // track, and either may be empty.
    const QStringList parts = engine_.extractParticleOperands(
        {QStringLiteral("の"), QStringLiteral("ドライブ"), QStringLiteral("トラック")});
    const QString drive = trimBlanks(parts.value(1));
    const QString trackText = trimBlanks(parts.value(2));
    // A disc this system started is closed first, so the cdaudio alias is free to open again.
    stop(kCd);
    QString open = QStringLiteral("open cdaudio");
    // Without a drive the plain "open cdaudio" is sent. A drive "Ｅ" goes through asciiHalfWidth,
    // and the command becomes open "E:" type cdaudio alias cdaudio.
    if (!drive.isEmpty()) {
        const QString d = asciiHalfWidth(engine_.evaluateValue(drive));
        if (d.contains(u'"')) {
            engine_.reportError(499, kStyleError, kQuoteRefused);
            return;
        }
        open = QStringLiteral("open ") + quoted(d + u':') +
               QStringLiteral(" type cdaudio alias cdaudio");
    }
    if (mci(open, nullptr, true) != mci::kOk) return;
    // With the tmsf format, "from N" in the play command counts tracks. A failure here is not
    // reported.
    mci(QStringLiteral("set cdaudio time format tmsf"), nullptr, false);
    QString play = QStringLiteral("play cdaudio");
    // The track is evaluated as a number and narrowed to qint16, so 3 gives "play cdaudio from 3".
    if (!trackText.isEmpty())
        play +=
            QStringLiteral(" from ") + QString::number(qint16(engine_.evaluateNumber(trackText)));
    if (mci(play, nullptr, true) != mci::kOk) return;
    // `state_[kind]` is 0 for stopped, 1 for playing and 2 for paused. `state_[0]` holds the kind
    // started last, which `status(-1)` and `repeatCheck` read.
    state_[kCd] = 1;
    state_[0] = kCd;
    // A repeated disc is restarted by sending the same play command again. The empty `repeatFile_`
    // marks the repeat as a disc.
    if (repeat) {
        repeatPlay_ = true;
        repeatFile_.clear();
        repeatCd_ = play;
    }
    pollTimer_.start();
    watchDisc(true);
}

// A disc goes on to its next track, and a repeated one starts again, only
// when its state is looked at; the waits do that every 20 ms, and while a
// disc plays this does it after statements too, so that a script busy in a
// loop that lets no events run hears the same disc.
void MediaSystem::watchDisc(bool on) {
    if (!on) {
        // Turning off removes the after-statement hook; stopping the disc and end cleanup both do
        // this.
        engine_.setAfterStatement({});
        return;
    }
    discChecked_.start();
    engine_.setAfterStatement([this](Engine&) {
        // At most every 20 ms, as in the waits: a statement takes far less.
        if (checkingDisc_ || discChecked_.elapsed() < pollTimer_.interval()) return;
        // The flag keeps the hook from starting a second check while one it began is still
        // running.
        checkingDisc_ = true;
        discChecked_.restart();
        if (state_[kCd]) status(kCd);
        // Other devices repeat by themselves; only a disc needs starting again.
        if (state_[0] == kCd) repeatCheck();
        checkingDisc_ = false;
    });
}

QString MediaSystem::parentPart() {
    // The window comes from the operand before で. A name that finds no object, or an object with
    // handle 0, gives no parent part, and the video then opens in a window of its own.
    const QString window = engine_.extractParticleOperand(QStringLiteral("で"));
    if (trimBlanks(window).isEmpty()) return QString();
    QObject* o = engine_.objects().findObject(trimBlanks(window));
    const qint64 handle = o ? o->property("velHandle").toLongLong() : 0;
    if (handle == 0) return QString();
    return QStringLiteral(" parent %1 style 1073741824").arg(handle);
}

void MediaSystem::playFile(const QString& given, const QString& raw, bool repeat) {
    (void)raw;
    QString name = given;
    // Backslashes become slashes first, so the "_win" test and the slash test below see one kind
    // of separator.
    name.replace(u'\\', u'/');
    // A name ending in _win plays a system sound: "SystemHand_win" plays the sound for
    // "SystemHand". An unknown one plays nothing and reports nothing.
    if (name.endsWith(QStringLiteral("_win"), Qt::CaseInsensitive)) {
        playSystemSound(name.chopped(4));
        return;
    }
    // A name without a slash is taken from the current directory. Any name with one is used as
    // given.
    if (!name.contains(u'/')) name = QDir::currentPath() + u'/' + name;
    // The type is the last four characters, lowered, so "A.MID" gives ".mid". Longer extensions
    // match no list and fall to the last branch.
    const QString type = name.right(4).toLower();
    const QString parent = parentPart();
    // Wave files leave before the existence check. `playWave` checks existence itself and stays
    // silent for a missing file.
    if (type == QStringLiteral(".wav")) {
        playWave(name, repeat);
        return;
    }
    if (!QFileInfo::exists(name)) {
        engine_.reportError(201, kStyleError, name);
        return;
    }
    static const QStringList videoTypes = {QStringLiteral(".avi"), QStringLiteral(".mpg"),
                                           QStringLiteral(".wma"), QStringLiteral(".wmv"),
                                           QStringLiteral(".wax"), QStringLiteral(".wvx"),
                                           QStringLiteral(".asf")};
    static const QStringList mp3Types = {QStringLiteral(".mp3"), QStringLiteral(".mp2"),
                                         QStringLiteral(".mp1"), QStringLiteral(".rmp")};
    if (type == QStringLiteral(".mid") || type == QStringLiteral(".rim") ||
        type == QStringLiteral(".rmi")) {
        // Closing first, errors ignored, lets a second MIDI file replace the first instead of
        // failing on an open alias.
        mci(QStringLiteral("close midifile"), nullptr, false);
        midiTitle_ = readMidiTitle(name);
        if (mci(QStringLiteral("open ") + quoted(name) +
                    QStringLiteral(" type sequencer alias midifile"),
                nullptr, true) != mci::kOk)
            return;
        // Looping is set on the device object directly, before play starts.
        if (mci::Device* d = mci_.device(QStringLiteral("midifile"))) d->setLooping(repeat);
        mci(QStringLiteral("play midifile notify"), nullptr, true);
        // The time format is set after play and without a report, so a failure there does not stop
        // playback.
        mci(QStringLiteral("set midifile time format milliseconds"), nullptr, false);
        state_[kMidi] = 1;
        state_[0] = kMidi;
    } else if (videoTypes.contains(type) || (mp3Types.contains(type) && mp3Fallback_)) {
        // A fallback MP3 closes the alias too: without it a second MP3 would
        // find "Animation" still open and fail.
        mci(QStringLiteral("close Animation"), nullptr, false);
        if (mci(QStringLiteral("open ") + quoted(name) + QStringLiteral(" alias Animation") +
                    parent,
                nullptr, true) != mci::kOk)
            return;
        if (mci::Device* d = mci_.device(QStringLiteral("Animation"))) d->setLooping(repeat);
        mci(QStringLiteral("play Animation from 0"), nullptr, true);
        mci(QStringLiteral("set Animation time format milliseconds"), nullptr, false);
        state_[kVideo] = 1;
        state_[0] = kVideo;
    } else if (mp3Types.contains(type)) {
        // A failed open has already reported and turned fallback mode on, so the call below takes
        // the video branch for the same name. That branch comes first, so there is no further
        // recursion.
        if (!openMp3(name)) {
            playFile(name, raw, repeat);  // the fallback takes the video row
            return;
        }
        mp3_.setLooping(repeat);
        mp3_.play();
        state_[kMp3] = 1;
        state_[0] = kMp3;
    } else {
        // Unknown types return before the repeat settings and the timer, so repeating one does
        // nothing.
        return;  // a type we do not play: nothing happens
    }
    // `repeatFile_` keeps the resolved path; the cleared `repeatCd_` marks the repeat as a file.
    if (repeat) {
        repeatPlay_ = true;
        repeatFile_ = name;
        repeatCd_.clear();
    }
    pollTimer_.start();
}

// A wave sound plays on its own; a missing one is silent, as the wave player
// always was. Repeating loops it until it is stopped.
void MediaSystem::playWave(const QString& path, bool repeat) {
    // The previous wave sound closes even when the new file is missing, so a missing file silences
    // it.
    wave_.close();
    if (!QFileInfo::exists(path)) return;
    if (!wave_.openFile(path, "wave", AudioEffects{}, nullptr)) return;
    wave_.setLooping(repeat);
    wave_.play();
    pollTimer_.start();
}

// Unlike `playWave`, the old sound closes only when the theme file exists. System sounds never
// loop and do not start the poll timer.
void MediaSystem::playSystemSound(const QString& name) {
    const QString file = systemSoundFile(name);
    if (file.isEmpty() || !QFileInfo::exists(file)) return;
    wave_.close();
    if (wave_.openFile(file, "wave", AudioEffects{}, nullptr)) wave_.play();
}

// Success remembers the path. Failure reports error 402 with a message: the path when the file is
// missing, else the error number and any reason the player gave. Failure also turns on fallback
// mode, which stays on until the next reset.
bool MediaSystem::openMp3(const QString& path) {
    QString problem;
    const Mp3Error e = mp3_.open(path, &problem);
    if (e == kMp3Ok) {
        mp3File_ = path;
        return true;
    }
    if (e == kMp3Missing)
        engine_.reportError(402, kStyleError, path + QStringLiteral("が見つかりません。"));
    else if (!problem.isEmpty())
        engine_.reportError(402, kStyleError, QString::number(int(e)) + u' ' + problem);
    else
        engine_.reportError(402, kStyleError, QString::number(int(e)));
    mp3Fallback_ = true;
    return false;
}

// Pausing toggles: a playing device pauses, a paused one plays on.
void MediaSystem::pause(Kind kind) {
    struct Row {
        Kind kind;
        const char* alias;
    };
    // MIDI, video and CD pause through their MCI alias; MP3 has its own player, handled below.
    const Row rows[] = {{kMidi, "midifile"}, {kVideo, "Animation"}, {kCd, "cdaudio"}};
    for (const Row& r : rows) {
        if (kind != kAll && kind != r.kind) continue;
        // Kinds at 0 are left alone. Pause and play commands here report no error.
        if (state_[r.kind] == 1) {
            mci(QStringLiteral("pause ") + QLatin1String(r.alias), nullptr, false);
            state_[r.kind] = 2;
        } else if (state_[r.kind] == 2) {
            mci(QStringLiteral("play ") + QLatin1String(r.alias), nullptr, false);
            state_[r.kind] = 1;
        }
    }
    // `kAll` has already toggled Animation above, so only the MP3 kind itself is sent there.
    // Sending `kAll` too would toggle the fallback file back.
    if (kind == kAll || kind == kMp3) {
        // In fallback mode MP3 files play under "Animation", so the MP3 kind
        // acts there.
        if (mp3Fallback_ && kind == kMp3) {
            pause(kVideo);
        } else if (state_[kMp3] == 1) {
            mp3_.pause();
            state_[kMp3] = 2;
        } else if (state_[kMp3] == 2) {
            mp3_.play();
            state_[kMp3] = 1;
        }
    }
}

void MediaSystem::stop(Kind kind) {
    // Every stop, whatever its kind, closes the wave sound.
    wave_.close();
    const bool all = kind == kAll;
    if ((all || kind == kMidi) && state_[kMidi]) {
        mci(QStringLiteral("close midifile"), nullptr, false);
        state_[kMidi] = 0;
    }
    // In fallback mode MP3 files play under Animation, so stopping MP3 closes that alias.
    if ((all || kind == kVideo || (kind == kMp3 && mp3Fallback_)) && state_[kVideo]) {
        mci(QStringLiteral("close Animation"), nullptr, false);
        state_[kVideo] = 0;
    }
    if ((all || kind == kCd) && state_[kCd]) {
        // The disc is stopped before closing, and its after-statement hook is removed.
        mci(QStringLiteral("stop cdaudio"), nullptr, false);
        mci(QStringLiteral("close cdaudio"), nullptr, false);
        state_[kCd] = 0;
        watchDisc(false);
    }
    if ((all || kind == kMp3) && state_[kMp3]) {
        mp3_.close();
        state_[kMp3] = 0;
    }
    if (closeMelody) closeMelody();
    // Ending a repeat also stops the kind started last when it differs, e.g. `stop(kMp3)` after a
    // repeated MIDI closes midifile too. The nested call finds `repeatPlay_` already false, so it
    // goes no deeper.
    if (repeatPlay_) {
        repeatPlay_ = false;
        if (state_[0] != kind && state_[0] != 0) stop(Kind(state_[0]));
    }
}

QString MediaSystem::status(int kind) {
    // A negative kind asks about the kind started last.
    if (kind < 0) kind = state_[0];
    // The MCI mode words become the script's words. Any other reply, such as "not ready", passes
    // through unchanged.
    auto mode = [this](const QString& alias) {
        const QString r = mciReply(QStringLiteral("status ") + alias + QStringLiteral(" mode"));
        if (r == QStringLiteral("playing")) return QStringLiteral("再生中");
        if (r == QStringLiteral("paused")) return QStringLiteral("一時停止中");
        if (r == QStringLiteral("stopped")) return QStringLiteral("停止中");
        return r;
    };
    switch (kind) {
        case kMidi:
            // A kind that is not running answers 停止中 without asking its device.
            return state_[kMidi] ? mode(QStringLiteral("midifile")) : QStringLiteral("停止中");
        case kVideo:
            return state_[kVideo] ? mode(QStringLiteral("Animation")) : QStringLiteral("停止中");
        case kCd:
            return state_[kCd] ? mode(QStringLiteral("cdaudio")) : QStringLiteral("停止中");
        case kMp3: {
            // The MP3 player's state uses the same numbers: 1 playing, 2 paused.
            const int s = mp3_.isOpen() ? mp3_.state() : 0;
            return s == 1   ? QStringLiteral("再生中")
                   : s == 2 ? QStringLiteral("一時停止中")
                            : QStringLiteral("停止中");
        }
        default:
            return QStringLiteral("停止中");
    }
}

// Devices that loop by themselves never read "停止中" while repeating; what
// is left here is a device that ended on its own, such as a CD track.
void MediaSystem::repeatCheck() {
    // Only the kind started last is looked at. Anything but 停止中 leaves it alone.
    if (!repeatPlay_ || status(-1) != QStringLiteral("停止中")) return;
    if (!repeatCd_.isEmpty()) {
        // A failed replay of the disc ends repeating without a report.
        if (mci(repeatCd_, nullptr, false) != mci::kOk) repeatPlay_ = false;
        return;
    }
    // .avi and .mpg restart in place from 0 under Animation, and a failure ends repeating with a
    // report. Other files are opened and played again from scratch.
    if (repeatFile_.endsWith(QStringLiteral(".avi"), Qt::CaseInsensitive) ||
        repeatFile_.endsWith(QStringLiteral(".mpg"), Qt::CaseInsensitive)) {
        const int error = mci(QStringLiteral("play Animation from 0"), nullptr, false);
        if (error != mci::kOk) {
            repeatPlay_ = false;
            reportMci(error);
        }
        return;
    }
    // Passing true sets `repeatFile_` to the same path again and restarts the timer.
    if (!repeatFile_.isEmpty()) playFile(repeatFile_, QString(), true);
}

}  // namespace vel::media
