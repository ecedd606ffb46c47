// The melody player: each voice starts its next note or rest as soon as its
// previous one ends; the statement waits in Qt's event loop for the next due
// moment, so windows stay responsive and no core spins.
#include "media/melody.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <cmath>
#include <memory>

#include "core/textops.h"
#include "media/media.h"

namespace vel::media {

namespace {

const QString kBadNote = QStringLiteral("正しくない音階が入力されています。");

}  // namespace

// One voice of the melody being played.
struct MelodyPlayer::Voice {
    MelodyPart* part = nullptr;
    QStringList tokens;
    int next = 0;
    double endsAt = 0;  // clock (ms) when the current note or rest ends
    int sounding = -1;  // note number that needs its note-off
    bool busy = false;
};

QString toFullWidth(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c == u' ')
            c = QChar(0x3000);
        else if (c.unicode() >= 0x21 && c.unicode() <= 0x7e)
            c = QChar(c.unicode() + 0xfee0);
    }
    return out;
}

MelodyPlayer& MelodyPlayer::of(Engine& e) {
    static QHash<const Engine*, std::weak_ptr<MelodyPlayer>> players;
    if (std::shared_ptr<MelodyPlayer> p = players.value(&e).lock()) return *p;
    auto p = std::make_shared<MelodyPlayer>(e);
    players.insert(&e, p);
    e.onReset([p](Engine&) { p->resetRun(); });
    e.onEndCleanup([p](Engine&) { p->close(); });
    // Any stop statement closes the melody output too.
    MediaSystem::of(e).closeMelody = [w = std::weak_ptr<MelodyPlayer>(p)] {
        if (auto player = w.lock()) player->close();
    };
    return *p;
}

void MelodyPlayer::resetRun() {
    close();
    parts_ = {};
    instrument = 1;
    tempo = 0;
}

void MelodyPlayer::send(int status, int data1, int data2) {
    const unsigned char bytes[3] = {static_cast<unsigned char>(status),
                                    static_cast<unsigned char>(data1),
                                    static_cast<unsigned char>(std::max(data2, 0))};
    output_.send(bytes, data2 < 0 ? 2 : 3);
}

// Opens the output when it is closed, silences it and gives every voice the
// run's instrument. False (after error 499) when the output cannot open.
bool MelodyPlayer::start() {
    if (!output_.isOpen()) {
        QString why;
        if (!output_.open("melody", &why)) {
            engine_.reportError(499, kStyleError, why);
            return false;
        }
    }
    output_.silence();
    for (int k = 0; k < 6; ++k) {
        MelodyPart& p = parts_[k];
        if (p.octaveBase == 0) {
            p.octaveBase = 60;
            p.length = 4;
            p.channel = k;
        }
        p.instrument = instrument;
        if (instrument >= 0 && instrument <= 127) send(0xc0 + k, instrument);
    }
    beatMs_ = 60000.0 / (tempo == 0 ? 120 : tempo);
    return true;
}

void MelodyPlayer::play(const QString& source) {
    if (!start()) return;
    QString text = toFullWidth(trimBlanks(source));
    text.replace(QChar(0x3000), u' ');
    text.replace(u'、', u',').replace(u'，', u',');
    std::vector<Voice> voices;
    const QStringList parts = text.split(u',');
    for (int k = 0; k < parts.size() && k < 6; ++k)
        voices.push_back({&parts_[k], parts[k].split(u' ', Qt::SkipEmptyParts)});

    QElapsedTimer clock;
    clock.start();
    while (!engine_.stopRequested) {
        const double now = clock.nsecsElapsed() / 1e6;
        bool active = false;
        double due = -1;
        for (Voice& v : voices) {
            // The next token starts when the last one was due to end, not when
            // this round noticed it, so wake-up delays never add up.
            double startsAt = now;
            if (v.busy && now >= v.endsAt) {
                if (v.sounding >= 0) send(0x80 + v.part->channel, v.sounding, 0);
                v.sounding = -1;
                v.busy = false;
                startsAt = v.endsAt;
            }
            // Tokens that take no time (octave, instrument, channel, a bad name)
            // run at once, one after another.
            while (!v.busy && v.next < v.tokens.size()) playToken(v, v.tokens[v.next++], startsAt);
            if (v.busy) {
                active = true;
                due = due < 0 ? v.endsAt : std::min(due, v.endsAt);
            }
        }
        if (!active) break;
        waitUntil(due - clock.nsecsElapsed() / 1e6);
    }
    if (engine_.stopRequested) {
        for (Voice& v : voices)
            if (v.sounding >= 0) send(0x80 + v.part->channel, v.sounding, 0);
        output_.silence();
    }
}

// Waits in slices of at most 10 ms so that the engine's event work (timer
// procedures, window events) runs in every round.
void MelodyPlayer::waitUntil(double leftMs) {
    QDeadlineTimer deadline(qint64(std::ceil(std::max(0.0, leftMs))), Qt::PreciseTimer);
    do {
        engine_.processEvents();
        if (engine_.stopRequested) return;
        const qint64 slice = std::clamp<qint64>(deadline.remainingTime(), 0, 10);
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(slice));
        loop.exec();
    } while (!deadline.hasExpired());
}

void MelodyPlayer::playToken(Voice& v, const QString& token, double startsAt) {
    MelodyPart& p = *v.part;
    if (token.isEmpty()) return;
    if (token.startsWith(u'＠')) {
        const int n = int(toNumber(token.mid(1)));
        if (n >= 0 && n <= 127) {
            send(0xc0 + p.channel, n);
            p.instrument = n;
        }
        return;
    }
    if (token.startsWith(u'＃')) {
        const int n = int(toNumber(token.mid(1)));
        if (n >= 0 && n <= 15) p.channel = n;
        return;
    }
    if (token == QStringLiteral("上") || token == QStringLiteral("下")) {
        p.octaveBase += token == QStringLiteral("上") ? 12 : -12;
        return;
    }
    QString value, rest;
    for (int n = 3; n >= 1 && value.isEmpty(); --n) {
        value = engine_.vocabulary().tableValue(104, token.left(n));
        rest = token.mid(n);
    }
    if (value.isEmpty() || value == kNotFound) {
        engine_.reportError(kBadNote + QStringLiteral("\\n%1"), kStyleInfo, token);
        return;
    }
    if (token.startsWith(QStringLiteral("休み"))) rest = token.mid(2);
    const int pitch = int(toNumber(value));
    const double length = toNumber(rest);
    if (length > 0) p.length = length;
    const int note = pitch + p.octaveBase;
    // A note pushed outside the MIDI range sounds as a rest.
    if (pitch >= 0 && note >= 0 && note <= 127) {
        send(0x90 + p.channel, note, 121);
        v.sounding = note;
    }
    v.busy = true;
    v.endsAt = startsAt + 4 * beatMs_ / p.length;
}

namespace {

void melody(Engine& e) {
    MelodyPlayer::of(e).play(e.evaluateValue(e.objectOperand));
}

qint16 asInt16(Engine& e) {
    return qint16(toInt32(e.evaluateNumber(e.objectOperand)));
}

void instrumentItem(Engine& e) {
    MelodyPlayer::of(e).instrument = asInt16(e);
}

void tempoItem(Engine& e) {
    MelodyPlayer::of(e).tempo = asInt16(e);
}

const StatementEntry kStatements[] = {{504, melody}};
const StatementEntry kSystemItems[] = {{12, instrumentItem}, {13, tempoItem}};

}  // namespace

void installMedia(Engine& engine) {
    MediaSystem::of(engine);
    MelodyPlayer::of(engine);
}

void registerMelodyHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
    t.addSystemItems(kSystemItems);
}

}  // namespace vel::media
