#include "platform/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <vector>

#include "platform/textcodec.h"

namespace vel {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// One line of the file as bytes (its end kept apart) and as text.
struct RawLine {
    QByteArray body;
    QByteArray end;
    QString text;
};

struct IniDocument {
    std::vector<RawLine> lines;
    QString encoding;
    QByteArray lineEnd = "\r\n";
    bool exists = false;
};

bool isAscii(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

QString encodingOf(const QByteArray& bytes) {
    if (bytes.startsWith(kBom) || (!isAscii(bytes) && isValidUtf8(bytes)))
        return QStringLiteral("UTF-8");
    return systemCodePage();
}

// Splits at LF bytes; an LF byte is never part of a multi-byte character in
// the encodings settings files use, so lines can be cut before decoding.
bool loadDocument(const QString& path, IniDocument* doc) {
    QFile f(path);
    if (!f.exists()) {
        doc->exists = false;
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    doc->exists = true;
    doc->encoding = encodingOf(bytes);
    bool endKnown = false;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', from);
        RawLine line;
        line.body = bytes.mid(from, (lf < 0 ? bytes.size() : lf) - from);
        if (lf >= 0) line.end = "\n";
        if (lf >= 0 && line.body.endsWith('\r')) {
            line.body.chop(1);
            line.end = "\r\n";
        }
        if (!endKnown && lf >= 0) {
            doc->lineEnd = line.end;
            endKnown = true;
        }
        const QByteArray textBytes =
            from == 0 && line.body.startsWith(kBom) ? line.body.mid(kBom.size()) : line.body;
        line.text = decodeText(textBytes, doc->encoding);
        doc->lines.push_back(line);
        from = lf < 0 ? bytes.size() : lf + 1;
    }
    return true;
}

bool saveDocument(const QString& path, const IniDocument& doc) {
    QByteArray out;
    for (const RawLine& l : doc.lines) out += l.body + l.end;
    // QSaveFile writes beside the file, keeps its permissions and renames the
    // complete copy over it.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// True for a header line, with its section name.
bool sectionOf(const QString& text, QString* name = nullptr) {
    const QString t = text.trimmed();
    if (!t.startsWith(u'[')) return false;
    const int close = t.indexOf(u']');
    if (name) *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

// Splits a key line; false for comments and lines without "=".
bool keyOf(const QString& text, QString* key, QString* value) {
    const QString t = text.trimmed();
    if (t.startsWith(u';') || t.startsWith(u'[')) return false;
    const int eq = t.indexOf(u'=');
    if (eq < 0) return false;
    *key = t.left(eq).trimmed();
    if (value) *value = t.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the section's header line, or -1.
int findSection(const IniDocument& d, const QString& section) {
    for (int i = 0; i < static_cast<int>(d.lines.size()); ++i) {
        QString s;
        if (sectionOf(d.lines[i].text, &s) && sameName(s, section.trimmed())) return i;
    }
    return -1;
}

// The line after the section's last line (the next header or the end).
int sectionEnd(const IniDocument& d, int header) {
    int i = header + 1;
    while (i < static_cast<int>(d.lines.size()) && !sectionOf(d.lines[i].text)) ++i;
    return i;
}

int findKey(const IniDocument& d, int header, const QString& key, QString* value = nullptr) {
    const int end = sectionEnd(d, header);
    QString k;
    for (int i = header + 1; i < end; ++i)
        if (keyOf(d.lines[i].text, &k, value) && sameName(k, key.trimmed())) return i;
    return -1;
}

QString unquote(const QString& v) {
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// A line to write: false when the file's encoding cannot hold the text.
bool makeLine(const IniDocument& d, const QString& text, RawLine* line) {
    bool ok = true;
    line->body = encodeText(text, d.encoding, &ok);
    line->end = d.lineEnd;
    line->text = text;
    return ok;
}

// The last line of the file gets a line end before anything follows it.
void endLastLine(IniDocument& d, int before) {
    if (before > 0 && d.lines[before - 1].end.isEmpty()) d.lines[before - 1].end = d.lineEnd;
}

// A new file takes the system code page when it can hold the text.
void prepareNewDocument(IniDocument& d, const QString& text) {
    bool ok = true;
    encodeText(text, systemCodePage(), &ok);
    d.encoding = ok ? systemCodePage() : QStringLiteral("UTF-8");
    d.lineEnd = "\r\n";
}

bool setKey(IniDocument& d, const QString& section, const QString& key, const QString& value) {
    const int header = findSection(d, section);
    if (header < 0) {
        RawLine head, entry;
        if (!makeLine(d, u'[' + section + u']', &head) || !makeLine(d, key + u'=' + value, &entry))
            return false;
        endLastLine(d, static_cast<int>(d.lines.size()));
        d.lines.push_back(head);
        d.lines.push_back(entry);
        return true;
    }
    const int at = findKey(d, header, key);
    if (at >= 0) {
        // The key keeps its own spelling and indentation; only the value changes.
        RawLine& line = d.lines[at];
        RawLine encoded;
        if (!makeLine(d, value, &encoded)) return false;
        line.body = line.body.left(line.body.indexOf('=') + 1) + encoded.body;
        line.text = line.text.left(line.text.indexOf(u'=') + 1) + value;
        return true;
    }
    int last = header;
    const int end = sectionEnd(d, header);
    QString k;
    for (int i = header + 1; i < end; ++i)
        if (keyOf(d.lines[i].text, &k, nullptr)) last = i;
    RawLine entry;
    if (!makeLine(d, key + u'=' + value, &entry)) return false;
    endLastLine(d, last + 1);
    d.lines.insert(d.lines.begin() + last + 1, entry);
    return true;
}

}  // namespace

QString readProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue) {
    IniDocument d;
    if (!loadDocument(path, &d) || !d.exists) return defaultValue;
    const int header = findSection(d, section);
    if (header < 0) return defaultValue;
    QString value;
    if (findKey(d, header, key, &value) < 0) return defaultValue;
    return unquote(value);
}

bool writeProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value) {
    // A line break in any part would add lines of its own to the file.
    for (const QString* part : {&section, &key, &value})
        if (part->contains(u'\r') || part->contains(u'\n')) return false;
    if (key.trimmed().isEmpty() || key.contains(u'=') || section.contains(u']')) return false;
    IniDocument d;
    if (!loadDocument(path, &d)) return false;
    if (!d.exists) prepareNewDocument(d, section + key + value);
    if (!setKey(d, section, key, value)) return false;
    return saveDocument(path, d);
}

bool deleteProfileKey(const QString& path, const QString& section, const QString& key) {
    IniDocument d;
    if (!loadDocument(path, &d)) return false;
    const int header = d.exists ? findSection(d, section) : -1;
    const int at = header < 0 ? -1 : findKey(d, header, key);
    if (at < 0) return true;
    d.lines.erase(d.lines.begin() + at);
    return saveDocument(path, d);
}

bool deleteProfileSection(const QString& path, const QString& section) {
    IniDocument d;
    if (!loadDocument(path, &d)) return false;
    const int header = d.exists ? findSection(d, section) : -1;
    if (header < 0) return true;
    d.lines.erase(d.lines.begin() + header, d.lines.begin() + sectionEnd(d, header));
    return saveDocument(path, d);
}

}  // namespace vel
