// Command strings to device calls. The interpreter never writes a file or
// starts a program: commands beyond playing and reading answer "unsupported".
#include "media/mci/mci_interpreter.h"

#include <QFile>
#include <QFileInfo>

namespace vel::media::mci {

namespace {

// These verbs are recognised only to answer kUnsupported; send still looks up their alias first,
// so an alias that is not open gives kNotOpen.
const QStringList kUnsupportedCommands = {
    QStringLiteral("record"),     QStringLiteral("save"),      QStringLiteral("delete"),
    QStringLiteral("cut"),        QStringLiteral("copy"),      QStringLiteral("paste"),
    QStringLiteral("capture"),    QStringLiteral("load"),      QStringLiteral("put"),
    QStringLiteral("where"),      QStringLiteral("window"),    QStringLiteral("info"),
    QStringLiteral("sysinfo"),    QStringLiteral("cue"),       QStringLiteral("step"),
    QStringLiteral("setaudio"),   QStringLiteral("setvideo"),  QStringLiteral("freeze"),
    QStringLiteral("unfreeze"),   QStringLiteral("update"),    QStringLiteral("realize"),
    QStringLiteral("signal"),     QStringLiteral("spin"),      QStringLiteral("escape"),
    QStringLiteral("capability"), QStringLiteral("configure"), QStringLiteral("list"),
    QStringLiteral("monitor"),    QStringLiteral("reserve"),   QStringLiteral("restore"),
    QStringLiteral("undo"),       QStringLiteral("break"),     QStringLiteral("sound"),
};

QString two(qint64 n) {
    // Zero-padded to two digits: 7 gives "07"; larger numbers keep all their digits.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// mm:ss:ff at 75 frames a second.
QString msf(qint64 ms) {
    // Converts to whole frames first, rounding down: 61013 ms is 4575 frames, which gives
    // "01:01:00".
    const qint64 frames = ms * 75 / 1000;
    return two(frames / 75 / 60) + u':' + two(frames / 75 % 60) + u':' + two(frames % 75);
}

// The number of a word list's item, with the lower-case keyword.
int indexOf(const QStringList& words, const char* keyword, int from = 2) {
    // The search starts past the verb and the alias and ignores case; it returns the first hit, or
    // -1.
    for (int i = from; i < words.size(); ++i)
        if (words[i].compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

std::optional<qint64> number(const QString& text) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // Empty, non-numeric or negative text gives nullopt, which callers treat as a bad value.
    if (!ok || v < 0) return std::nullopt;
    return v;
}

// Time parts "a[:b[:c[:d]]]" as numbers; empty when a part is not a number.
std::vector<qint64> timeParts(const QString& text, int most) {
    std::vector<qint64> parts;
    const QStringList pieces = text.split(u':');
    // Too many parts, or any empty or non-numeric part (for example "1::2"), gives an empty
    // result, which callers read as a bad time.
    if (pieces.size() > most) return {};
    for (const QString& p : pieces) {
        const auto n = number(p);
        if (!n) return {};
        parts.push_back(*n);
    }
    return parts;
}

int trackAt(const std::vector<Track>& tracks, qint64 ms) {
    // Returns the last track that starts at or before ms; it is 1 for an empty list or for a time
    // before the first start.
    int current = 1;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (ms >= tracks[i].startMs) current = int(i) + 1;
    return current;
}

}  // namespace

QStringList splitCommand(const QString& command) {
    QStringList words;
    QString word;
    bool quoted = false, any = false;
    // Splits on spaces and tabs outside double quotes and drops the quotes: open "a b.mid" alias m
    // gives open, a b.mid, alias, m. A pair of quotes with nothing inside still yields an empty
    // word, because it sets `any`.
    for (const QChar c : command) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (any) words << word;
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words << word;
    return words;
}

QString typeForFile(const QString& path) {
    // Only the suffix decides, ignoring case; anything that is not MIDI or WAV, including a file
    // without a suffix, goes to mpegvideo.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("mid") || suffix == QStringLiteral("rmi") ||
        suffix == QStringLiteral("rim"))
        return QStringLiteral("sequencer");
    if (suffix == QStringLiteral("wav")) return QStringLiteral("waveaudio");
    return QStringLiteral("mpegvideo");
}

Interpreter::Interpreter() = default;

Interpreter::~Interpreter() {
    closeAll();
}

QString Interpreter::errorText(int error) {
    // Reads the resource's "number=text" lines once; lines with no '=' or starting with it are
    // skipped, and an unknown number gives an empty text.
    static const QHash<int, QString> texts = [] {
        QHash<int, QString> t;
        QFile f(QStringLiteral(":/vocabulary/mci_errors.txt"));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
                const int eq = line.indexOf(u'=');
                if (eq > 0) t.insert(line.left(eq).toInt(), line.mid(eq + 1).trimmed());
            }
        }
        return t;
    }();
    return texts.value(error);
}

void Interpreter::closeAll() {
    // Clearing the map destroys every device its entries own.
    devices_.clear();
}

Device* Interpreter::device(const QString& alias) {
    // Aliases are stored lower-cased, so lookups ignore case.
    auto it = devices_.find(alias.toLower());
    return it == devices_.end() ? nullptr : it->second.device.get();
}

int Interpreter::send(const QString& command, QString* reply) {
    // Both are cleared so that a failing command leaves no stale detail or reply behind.
    lastDetail_.clear();
    if (reply) reply->clear();
    const QStringList words = splitCommand(command);
    if (words.isEmpty()) return kUnknownCommand;
    const QString verb = words[0].toLower();
    // "open" is handled before the alias checks because its second word is an element, not an
    // alias.
    if (verb == QStringLiteral("open")) return open(words);
    if (words.size() < 2) return kMissingParameter;
    const QString alias = words[1].toLower();
    if (verb == QStringLiteral("close")) {
        if (alias == QStringLiteral("all")) {
            closeAll();
            return kOk;
        }
        // erase returns the number of entries it removed, so 0 means the alias was not open.
        return devices_.erase(alias) ? kOk : kNotOpen;
    }
    static const QStringList known = {QStringLiteral("play"),   QStringLiteral("pause"),
                                      QStringLiteral("resume"), QStringLiteral("stop"),
                                      QStringLiteral("seek"),   QStringLiteral("set"),
                                      QStringLiteral("status")};
    // Verbs are checked before the alias lookup, so an unknown verb gives kUnknownCommand even
    // when its alias is not open.
    if (!known.contains(verb) && !kUnsupportedCommands.contains(verb)) return kUnknownCommand;
    auto it = devices_.find(alias);
    if (it == devices_.end()) return kNotOpen;
    Entry& entry = it->second;
    if (verb == QStringLiteral("play")) return play(entry, words);
    if (verb == QStringLiteral("pause"))
        entry.device->pause();
    else if (verb == QStringLiteral("resume"))
        entry.device->resume();
    else if (verb == QStringLiteral("stop"))
        entry.device->stop();
    else if (verb == QStringLiteral("seek"))
        return seek(entry, words);
    else if (verb == QStringLiteral("set"))
        return set(entry, words);
    else if (verb == QStringLiteral("status"))
        return status(entry, words, reply);
    else
        return kUnsupported;
    // pause, resume and stop always answer kOk.
    return kOk;
}

// open element [type t] [alias a] [parent h] [style n] [shareable] [wait] [notify]
int Interpreter::open(const QStringList& words) {
    if (words.size() < 2) return kMissingParameter;
    QString element = words[1], type, alias;
    qint64 parent = 0;
    // Options may come in any order, and each keyword that takes a value consumes the next word. A
    // keyword with nothing after it, or any unknown word, gives kBadParameter.
    for (int i = 2; i < words.size(); ++i) {
        const QString w = words[i].toLower();
        const bool hasValue = i + 1 < words.size();
        if (w == QStringLiteral("type") && hasValue)
            type = words[++i].toLower();
        else if (w == QStringLiteral("alias") && hasValue)
            alias = words[++i];
        else if (w == QStringLiteral("parent") && hasValue)
            parent = words[++i].toLongLong();
        else if (w == QStringLiteral("style") && hasValue)
            ++i;
        else if (w != QStringLiteral("shareable") && w != QStringLiteral("wait") &&
                 w != QStringLiteral("notify"))
            return kBadParameter;
    }
    // "open cdaudio" names the device type, not a file: the alias defaults to that word and the
    // element becomes empty, so the CD device uses its default drive.
    if (type.isEmpty() && element.compare(QStringLiteral("cdaudio"), Qt::CaseInsensitive) == 0) {
        type = QStringLiteral("cdaudio");
        if (alias.isEmpty()) alias = element;
        element.clear();
    }
    if (type.isEmpty()) type = typeForFile(element);
    // Without an alias, the element as written, such as the full path, becomes the alias.
    if (alias.isEmpty()) alias = element;
    // The duplicate check ignores case, as the stored keys are lower-cased.
    if (devices_.contains(alias.toLower())) return kAliasInUse;
    std::unique_ptr<Device> device = makeDevice ? makeDevice(type) : nullptr;
    if (!device) return kUnknownType;
    OpenRequest request;
    request.element = element;
    request.parent = parent;
    // A failed open may leave the library's words in lastDetail_; the device is then discarded and
    // the alias stays free.
    const int error = device->open(request, &lastDetail_);
    if (error != kOk) return error;
    Entry entry;
    entry.device = std::move(device);
    entry.type = type;
    devices_.emplace(alias.toLower(), std::move(entry));
    return kOk;
}

int Interpreter::play(Entry& entry, const QStringList& words) {
    qint64 from = -1;
    std::optional<qint64> to;
    // "from" and "to" are read in the entry's current time format; any other word except notify
    // and wait fails before anything plays.
    for (int i = 2; i < words.size(); ++i) {
        const QString w = words[i].toLower();
        if ((w == QStringLiteral("from") || w == QStringLiteral("to")) && i + 1 < words.size()) {
            const qint64 t = parseTime(entry, words[++i]);
            if (t < 0) return kBadTime;
            if (w == QStringLiteral("from"))
                from = t;
            else
                to = t;
        } else if (w != QStringLiteral("notify") && w != QStringLiteral("wait")) {
            return kBadParameter;
        }
    }
    // This check comes after parsing, so a bad time is reported ahead of a missing disc.
    if (!entry.device->mediaPresent()) return kNoDisc;
    entry.device->play(from, to);
    // With "wait" and a waitRound hook, this loop blocks while polling mode(), which also lets a
    // CD move on to its next track; waitRound returning false ends the wait early. Without the
    // hook, "wait" has no effect.
    if (indexOf(words, "wait") > 0 && waitRound) {
        while (entry.device->mode() == QStringLiteral("playing"))
            if (!waitRound()) break;
    }
    return kOk;
}

int Interpreter::seek(Entry& entry, const QStringList& words) {
    // "to" may appear anywhere after the alias; the word after it is "start", "end" or a time.
    const int to = indexOf(words, "to");
    if (to < 0 || to + 1 >= words.size()) return kMissingParameter;
    const QString where = words[to + 1].toLower();
    qint64 ms = 0;
    if (where == QStringLiteral("start"))
        ms = 0;
    else if (where == QStringLiteral("end"))
        ms = entry.device->lengthMs();
    else if ((ms = parseTime(entry, words[to + 1])) < 0)
        return kBadTime;
    entry.device->seek(ms);
    return kOk;
}

int Interpreter::set(Entry& entry, const QStringList& words) {
    // The words after the alias are joined with single spaces and lower-cased, then matched as one
    // phrase, for example "time format tmsf".
    const QString what = words.mid(2).join(u' ').toLower();
    static const QHash<QString, TimeFormat> formats = {
        {QStringLiteral("time format milliseconds"), TimeFormat::Milliseconds},
        {QStringLiteral("time format ms"), TimeFormat::Milliseconds},
        {QStringLiteral("time format msf"), TimeFormat::Msf},
        {QStringLiteral("time format tmsf"), TimeFormat::Tmsf},
    };
    if (formats.contains(what)) {
        entry.format = formats.value(what);
        return kOk;
    }
    if (what == QStringLiteral("door open") || what == QStringLiteral("door closed"))
        return entry.device->setDoor(what.endsWith(QStringLiteral("open"))) ? kOk : kUnsupported;
    // An unknown time format is a bad parameter; any other unknown phrase is unsupported.
    if (what.startsWith(QStringLiteral("time format"))) return kBadParameter;
    return kUnsupported;
}

int Interpreter::status(Entry& entry, const QStringList& words, QString* reply) {
    const QString what = words.mid(2).join(u' ').toLower();
    Device& d = *entry.device;
    QString r;
    if (what == QStringLiteral("mode")) {
        r = d.mode();
    } else if (what == QStringLiteral("position")) {
        r = formatPosition(entry, d.positionMs());
    } else if (what == QStringLiteral("length")) {
        r = formatLength(entry, d.lengthMs(), 0);
    } else if (what.startsWith(QStringLiteral("length track "))) {
        // In "status cd length track 3" the number is the fifth word; a missing word reads as
        // empty text, which number() rejects.
        const auto n = number(words.value(4));
        const std::vector<Track> tracks = d.tracks();
        if (!n || *n < 1 || *n > qint64(tracks.size())) return kBadParameter;
        r = formatLength(entry, tracks[*n - 1].lengthMs, int(*n));
    } else if (what == QStringLiteral("number of tracks")) {
        r = QString::number(d.tracks().size());
    } else if (what == QStringLiteral("current track")) {
        // The current track is derived from the position through the device's track list.
        r = QString::number(trackAt(d.tracks(), d.positionMs()));
    } else if (what == QStringLiteral("ready")) {
        r = d.mediaPresent() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (what == QStringLiteral("media present")) {
        r = d.mediaPresent() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (what == QStringLiteral("time format")) {
        r = entry.format == TimeFormat::Tmsf  ? QStringLiteral("tmsf")
            : entry.format == TimeFormat::Msf ? QStringLiteral("msf")
                                              : QStringLiteral("milliseconds");
    } else {
        // A status with nothing after the alias is a missing parameter.
        return what.isEmpty() ? kMissingParameter : kUnsupported;
    }
    if (reply) *reply = r;
    return kOk;
}

QString Interpreter::formatPosition(Entry& entry, qint64 ms) {
    switch (entry.format) {
        case TimeFormat::Msf:
            return msf(ms);
        // Gives the position within its track: with tracks starting at 0 and 180000 ms, 200000 ms
        // gives "02:00:20:00".
        case TimeFormat::Tmsf: {
            const std::vector<Track> tracks = entry.device->tracks();
            const int t = trackAt(tracks, ms);
            // An empty track list makes trackAt answer 1, so the start falls back to 0 instead of
            // indexing an empty vector.
            const qint64 start = tracks.empty() ? 0 : tracks[t - 1].startMs;
            return two(t) + u':' + msf(ms - start);
        }
        default:
            return QString::number(ms);
    }
}

QString Interpreter::formatLength(Entry& entry, qint64 ms, int track) {
    switch (entry.format) {
        case TimeFormat::Msf:
            return msf(ms);
        case TimeFormat::Tmsf:
            // The whole length has no track number, so it is plain msf.
            return track > 0 ? two(track) + u':' + msf(ms) : msf(ms);
        default:
            return QString::number(ms);
    }
}

qint64 Interpreter::parseTime(Entry& entry, const QString& text) {
    if (entry.format == TimeFormat::Milliseconds) return number(text).value_or(-1);
    // msf allows up to three parts and tmsf four; missing trailing parts count as 0.
    const std::vector<qint64> p = timeParts(text, entry.format == TimeFormat::Tmsf ? 4 : 3);
    if (p.empty()) return -1;
    qint64 base = 0;
    size_t first = 0;
    if (entry.format == TimeFormat::Tmsf) {
        const std::vector<Track> tracks = entry.device->tracks();
        // A track number outside the list gives -1, which callers answer with kBadTime.
        if (p[0] < 1 || p[0] > qint64(tracks.size())) return -1;
        base = tracks[p[0] - 1].startMs;
        first = 1;
    }
    const qint64 minutes = p.size() > first ? p[first] : 0;
    const qint64 seconds = p.size() > first + 1 ? p[first + 1] : 0;
    const qint64 frames = p.size() > first + 2 ? p[first + 2] : 0;
    // Example in tmsf, with track 2 starting at 180000 ms: "2:1:30:15" gives 180000 + 90000 + 200
    // = 270200.
    return base + (minutes * 60 + seconds) * 1000 + frames * 1000 / 75;
}

}  // namespace vel::media::mci
