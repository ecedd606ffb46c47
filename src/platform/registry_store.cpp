/*
 * A Windows-style registry kept in an INI file: each key is a section named by its path under one
 * of seven roots, and each value is a "name=value" line, with characters that INI readers would
 * misread written as %XX. Parsing keeps every raw line, so comments and unknown lines survive a
 * rewrite, and `refresh` reparses only when the file's stamp changes. `writeValue`, `deleteValue`
 * and `deleteKey` all go through `modify`, which takes a lock file, rereads the file, changes a
 * copy and writes it whole. Keys and value names match case-insensitively through case-folded
 * indexes: the document's index maps key paths to sections, and each section's index maps names to
 * lines.
 */
#include "platform/registry_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace vel {

namespace {

// `registryRootName` accepts only these spellings, compared upper-cased; abbreviations such as
// "HKCU" are not roots.
const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE",
                              "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                              "HKEY_DYN_DATA"};

// Characters that other INI readers would take for structure, or strip, are
// written as %XX of their UTF-8 bytes.
void appendEscaped(QString& out, QChar c) {
    // One %XX per UTF-8 byte: "=" becomes "%3D", and "é" (U+00E9) becomes "%C3%A9".
    const QByteArray bytes = QString(c).toUtf8();
    for (char b : bytes)
        out += u'%' +
               QString::number(static_cast<unsigned char>(b), 16).toUpper().rightJustified(2, u'0');
}

bool isEdgeBlank(QChar c) {
    return c.isSpace();
}

// `structural` lists the characters escaped anywhere in the text; blanks are
// escaped only at either end (INI readers strip them there).
QString escapeText(const QString& text, const QString& structural) {
    QString out;
    out.reserve(text.size() + 8);
    // `first` and `last` bound the part between leading and trailing blanks. For " a " they are 1
    // and 2, giving "%20a%20". A text made only of blanks ends with first == last, so every
    // character is escaped.
    int first = 0, last = text.size();
    while (first < last && isEdgeBlank(text[first])) ++first;
    while (last > first && isEdgeBlank(text[last - 1])) --last;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i < first || i >= last || structural.contains(c))
            appendEscaped(out, c);
        else
            out += c;
    }
    return out;
}

QString escapeValue(const QString& v) {
    // "=" can stay inside a value because `parse` splits a line at its first "=", which belongs to
    // the escaped name.
    return escapeText(v, QStringLiteral("%\r\n"));
}

// Value names also escape the delimiters of INI readers ("=" and ":"), the
// section brackets, and comment marks at their start; "@" is the default value.
QString escapeName(const QString& name) {
    // An empty name is the key's default value, written "@". A real name "@" becomes "%40", so
    // `unescapeName` can tell the two apart.
    if (name.isEmpty()) return QStringLiteral("@");
    if (name == QStringLiteral("@")) return QStringLiteral("%40");
    QString out = escapeText(name, QStringLiteral("%\r\n=[]:"));
    // `parse` treats a line starting with ";" or "#" as a comment. Leading blanks are already
    // escaped here, so out[0] is the name's real first character.
    if (out.startsWith(u';') || out.startsWith(u'#')) {
        QString head;
        appendEscaped(head, out[0]);
        out = head + out.mid(1);
    }
    return out;
}

QString escapeSectionName(const QString& name) {
    return escapeText(name, QStringLiteral("%\r\n[]"));
}

QString unescape(const QString& text) {
    // A literal "%" is always written as "%25", so decoding every %XX gives back the text that was
    // written.
    if (!text.contains(u'%')) return text;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QString unescapeName(const QString& text) {
    return text == QStringLiteral("@") ? QString() : unescape(text);
}

// "root\a\\b\" -> "ROOT\a\b": the root canonical, empty parts dropped. Empty
// when the root is not one of the seven.
QString canonicalKey(const QString& keyPath) {
    // "HKEY_USERS\\x\\" yields the parts "HKEY_USERS" and "x".
    QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QString();
    parts[0] = registryRootName(parts[0]);
    if (parts[0].isEmpty()) return QString();
    return parts.join(u'\\');
}

QString folded(const QString& s) {
    return s.toCaseFolded();
}

}  // namespace

QString registryRootName(const QString& name) {
    // " hkey_users " gives "HKEY_USERS"; the stored form is always the upper-case one.
    const QString upper = name.trimmed().toUpper();
    for (const char* root : kRoots)
        if (upper == QLatin1String(root)) return upper;
    return QString();
}

RegistryStore::RegistryStore(const QString& filePath) : path_(filePath) {}

QString RegistryStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmora/registry.ini");
}

RegistryStore::Stamp RegistryStore::stampOfFile() const {
    const QFileInfo info(path_);
    // A missing file has the default stamp, so while it stays missing `refresh` does not read it
    // again.
    if (!info.exists()) return Stamp{};
    return Stamp{info.lastModified(), info.metadataChangeTime(), info.size()};
}

// Parses the file again when its time stamps or size changed since the last read.
void RegistryStore::refresh() {
    const Stamp now = stampOfFile();
    // `loaded_` false forces a read; `modify` clears it. A file that cannot be opened gives an
    // empty document.
    if (loaded_ && now == stamp_) return;
    QFile f(path_);
    doc_ = f.open(QIODevice::ReadOnly) ? parse(QString::fromUtf8(f.readAll())) : Document{};
    stamp_ = now;
    loaded_ = true;
}

RegistryStore::Document RegistryStore::parse(const QString& text) {
    Document d;
    const QStringList lines = text.split(u'\n');
    // A text ending in "\n" splits into an extra empty last piece; dropping it keeps `serialise`
    // from adding a blank line.
    const int count = text.endsWith(u'\n') ? lines.size() - 1 : lines.size();
    for (int i = 0; i < count; ++i) {
        QString raw = lines[i];
        if (raw.endsWith(u'\r')) raw.chop(1);
        const QString t = raw.trimmed();
        // `raw` is kept for rewriting. The name is the unescaped text between the brackets, and it
        // is only canonicalised by `reindex`.
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            d.sections.push_back(Section{raw, unescape(t.mid(1, t.size() - 2)), {}, {}});
            continue;
        }
        Line line{raw, {}, {}, false};
        const int eq = raw.indexOf(u'=');
        // eq > 0 means a line starting with "=" is not a value. Comments and lines without "="
        // stay raw-only lines that lookups skip.
        if (eq > 0 && !t.startsWith(u';') && !t.startsWith(u'#')) {
            line.isValue = true;
            line.name = unescapeName(raw.left(eq).trimmed());
            line.value = unescape(raw.mid(eq + 1).trimmed());
        }
        // Lines before the first section go to the preamble, which is written back but never
        // searched.
        if (d.sections.empty())
            d.preamble.push_back(raw);
        else
            d.sections.back().lines.push_back(line);
    }
    // Value indexes are positions in `lines`, so they are built only once every line is in place.
    for (Section& s : d.sections) indexValues(s);
    reindex(d);
    return d;
}

QString RegistryStore::serialise(const Document& d) {
    QString out;
    // Only raw text is written, so a change to a line's name or value must also rebuild its `raw`.
    for (const QString& l : d.preamble) out += l + u'\n';
    for (const Section& s : d.sections) {
        out += s.raw + u'\n';
        for (const Line& l : s.lines) out += l.raw + u'\n';
    }
    return out;
}

// The first section of a path wins when a hand-edited file repeats one.
void RegistryStore::reindex(Document& d) {
    d.index.clear();
    for (int i = 0; i < static_cast<int>(d.sections.size()); ++i) {
        // Sections whose name has no known root stay in the file but are not indexed.
        const QString k = folded(canonicalKey(d.sections[i].name));
        if (!k.isEmpty() && !d.index.contains(k)) d.index.insert(k, i);
    }
}

RegistryStore::Section* RegistryStore::findSection(Document& d, const QString& keyPath) {
    // Expects a key already canonicalised; folding makes the lookup case-insensitive.
    const auto it = d.index.constFind(folded(keyPath));
    return it == d.index.constEnd() ? nullptr : &d.sections[*it];
}

RegistryStore::Line* RegistryStore::findValue(Section& s, const QString& name) {
    const auto it = s.values.constFind(folded(name));
    return it == s.values.constEnd() ? nullptr : &s.lines[*it];
}

void RegistryStore::indexValues(Section& s) {
    s.values.clear();
    for (int i = 0; i < static_cast<int>(s.lines.size()); ++i) {
        const Line& l = s.lines[i];
        // The first line of a repeated name wins, as the first section does in `reindex`.
        if (l.isValue && !s.values.contains(folded(l.name))) s.values.insert(folded(l.name), i);
    }
}

bool RegistryStore::hasSubkeys(const Document& d, const QString& keyPath) {
    // The trailing backslash keeps "X\\ab" from counting as a subkey of "X\\a". Each call scans
    // the whole index.
    const QString prefix = folded(keyPath) + u'\\';
    for (auto it = d.index.constBegin(); it != d.index.constEnd(); ++it)
        if (it.key().startsWith(prefix)) return true;
    return false;
}

// Adds sections for the key and each missing parent below the root.
void RegistryStore::ensureKey(Document& d, const QString& keyPath) {
    // For "HKEY_USERS\\a\\b" this adds "HKEY_USERS\\a" and then "HKEY_USERS\\a\\b". A bare root
    // gets a section only when it is the key itself.
    const QStringList parts = keyPath.split(u'\\');
    auto add = [&d](const QString& path) {
        if (d.index.contains(folded(path))) return;
        d.sections.push_back(Section{u'[' + escapeSectionName(path) + u']', path, {}, {}});
        d.index.insert(folded(path), static_cast<int>(d.sections.size()) - 1);
    };
    QString path = parts[0];
    if (parts.size() == 1) add(path);  // values of a root itself
    for (int i = 1; i < parts.size(); ++i) {
        path += u'\\' + parts[i];
        add(path);
    }
}

std::optional<QString> RegistryStore::readValue(const QString& keyPath, const QString& name) {
    const QString key = canonicalKey(keyPath);
    if (key.isEmpty()) return std::nullopt;
    // An unknown root is rejected before any file read.
    refresh();
    Section* s = findSection(doc_, key);
    if (!s) return std::nullopt;
    const Line* l = findValue(*s, name);
    if (!l) return std::nullopt;
    return l->value;
}

bool RegistryStore::keyExists(const QString& keyPath) {
    const QString key = canonicalKey(keyPath);
    if (key.isEmpty()) return false;
    // A root exists whether or not the file mentions it.
    if (!key.contains(u'\\')) return true;  // the roots always exist
    refresh();
    return findSection(doc_, key) || hasSubkeys(doc_, key);
}

template <typename Change>
bool RegistryStore::modify(Change change) {
    // Owner-only permissions are set only on a folder created here; an existing folder keeps its
    // own.
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) return false;
        // The store may hold what scripts consider private: only its owner reads it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QLockFile lock(path_ + QStringLiteral(".lock"));
    // A lock older than 30 s counts as abandoned; after waiting 15 s for the lock, the change
    // gives up and fails.
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(15000)) return false;
    // A forced reread under the lock builds on other processes' latest writes even when the stamp
    // did not change.
    loaded_ = false;
    refresh();
    Document d = doc_;
    // A change returning false means there is nothing to write, and `modify` still reports
    // success.
    if (!change(d)) return true;
    if (!writeDocument(d)) return false;
    // `doc_` takes the new document only after the write succeeded; restamping stops the next
    // `refresh` from reparsing our own write.
    doc_ = std::move(d);
    stamp_ = stampOfFile();
    return true;
}

bool RegistryStore::writeDocument(const Document& d) {
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // QSaveFile writes to a temporary file and replaces the store only on `commit`, so a failed
    // write leaves the old file whole.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = serialise(d).toUtf8();
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool RegistryStore::writeValue(const QString& keyPath, const QString& name, const QString& value) {
    const QString key = canonicalKey(keyPath);
    if (key.isEmpty()) return false;
    return modify([&](Document& d) {
        ensureKey(d, key);
        Section& s = *findSection(d, key);
        const QString raw = escapeName(name) + u'=' + escapeValue(value);
        // Matched case-insensitively; the line keeps the name's first spelling and takes only the
        // new value.
        if (Line* l = findValue(s, name)) {
            // The first spelling of the name stays.
            l->raw = escapeName(l->name) + u'=' + escapeValue(value);
            l->value = value;
        } else {
            s.lines.push_back(Line{raw, name, value, true});
            // The new line's position is appended to the index directly, since no earlier position
            // moved.
            s.values.insert(folded(name), static_cast<int>(s.lines.size()) - 1);
        }
        return true;
    });
}

bool RegistryStore::deleteValue(const QString& keyPath, const QString& name) {
    const QString key = canonicalKey(keyPath);
    if (key.isEmpty()) return false;
    return modify([&](Document& d) {
        Section* s = findSection(d, key);
        if (!s) return false;
        const QString f = folded(name);
        const auto before = s->lines.size();
        // This removes every line of the name, repeats included; positions shift, so the index is
        // rebuilt.
        std::erase_if(s->lines, [&](const Line& l) { return l.isValue && folded(l.name) == f; });
        indexValues(*s);
        return s->lines.size() != before;
    });
}

RegistryStore::DeleteResult RegistryStore::deleteKey(const QString& keyPath, bool withSubkeys) {
    const QString key = canonicalKey(keyPath);
    // Roots cannot be deleted.
    if (key.isEmpty() || !key.contains(u'\\')) return DeleteResult::Failed;
    DeleteResult result = DeleteResult::Deleted;
    const bool written = modify([&](Document& d) {
        const QString f = folded(key);
        const bool subkeys = hasSubkeys(d, key);
        // A key with subkeys but no section of its own still counts as present.
        if (!d.index.contains(f) && !subkeys) {
            result = DeleteResult::Missing;
            return false;
        }
        if (subkeys && !withSubkeys) {
            result = DeleteResult::HasSubkeys;
            return false;
        }
        const QString prefix = f + u'\\';
        // Every section at or below the key goes, repeated sections included, so the index is
        // rebuilt.
        std::erase_if(d.sections, [&](const Section& s) {
            const QString k = folded(canonicalKey(s.name));
            return k == f || k.startsWith(prefix);
        });
        reindex(d);
        return true;
    });
    // Failed means the folder, lock or write failed. Missing and HasSubkeys come back as they are,
    // because `modify` reports success when nothing is written.
    return written ? result : DeleteResult::Failed;
}

}  // namespace vel
