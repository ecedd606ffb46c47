/*
 * The vocabulary's registries and text tables, all read from the resources
 * ":/vocabulary/<id>.txt". build fills the statement, function and system-item registries from
 * tables 101, 102 and 103, and bind then gives each entry the handler registered under its number.
 * bindHandlers may come before or after the build, since bind runs once both the registries and
 * the handler tables exist. Other tables are read as text once, cached, and searched line by line;
 * the file also holds the dictionary-line and CSV/list conversions.
 */
#include "core/vocabulary.h"

#include <QByteArrayView>
#include <QFile>
#include <QResource>

#include "core/textops.h"

namespace vel {

// QHash::insert keeps one handler per number, so a later entry with the same number replaces an
// earlier one.
void HandlerTables::addStatements(std::span<const StatementEntry> entries) {
    for (const auto& e : entries) statements.insert(e.number, e.handler);
}
void HandlerTables::addFunctions(std::span<const FunctionEntry> entries) {
    for (const auto& e : entries) functions.insert(e.number, e.handler);
}
void HandlerTables::addSystemItems(std::span<const StatementEntry> entries) {
    for (const auto& e : entries) systemItems.insert(e.number, e.handler);
}

void Vocabulary::build() {
    built_ = true;
    buildRegistry(101, statements_);
    buildRegistry(102, functions_);
    buildRegistry(103, systemItems_);
    bind();
}

const QString& Vocabulary::tableText(int id) {
    auto it = tableCache_.constFind(id);
    if (it != tableCache_.constEnd()) return *it;
    // A missing or unreadable table is cached as empty text, so it is not opened again.
    QString text;
    QFile f(QStringLiteral(":/vocabulary/%1.txt").arg(id));
    if (f.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(f.readAll());
        // The CR LF on both ends lets every line, first and last included, be found as
        // "\r\nname=", so a name that ends another name cannot match: "b" is not found in "ab=1".
        text = kCrLf + toCrLf(text) + kCrLf;
    }
    return *tableCache_.insert(id, text);
}

QString Vocabulary::tableValue(int id, const QString& name) {
    const QString& text = tableText(id);
    const QString key = kCrLf + name + u'=';
    int p = text.indexOf(key);
    if (p < 0) return QString();
    p += key.size();
    int e = text.indexOf(kCrLf, p);
    return text.mid(p, (e < 0 ? text.size() : e) - p);
}

qint32 Vocabulary::tableNumber(int id, const QString& name) {
    const QString& text = tableText(id);
    // The key begins with LF alone, so the value runs to the next LF and keeps the CR before it;
    // toNumber reads the number from that text, and an absent name gives -1.
    const QString key = u'\n' + name + u'=';
    int p = text.indexOf(key);
    if (p < 0) return -1;
    p += key.size();
    int e = text.indexOf(u'\n', p);
    return toInt32(toNumber(text.mid(p, (e < 0 ? text.size() : e) - p)));
}

std::vector<std::pair<QString, QString>> Vocabulary::tableRows(int id) {
    std::vector<std::pair<QString, QString>> rows;
    QHash<QString, bool> seen;
    for (const QString& line : tableText(id).split(kCrLf)) {
        int eq = line.indexOf(u'=');
        // The empty lines made by the framing CR LF have no '=' and are skipped here.
        if (eq < 0) continue;
        QString name = line.left(eq);
        if (seen.contains(name)) continue;
        seen.insert(name, true);
        rows.emplace_back(name, line.mid(eq + 1));
    }
    return rows;
}

void Vocabulary::buildRegistry(int id, KeyMap<xxCmdData>& registry) {
    // Read in place from the program's own stored bytes: every run starts
    // here, and copying the table into text lines first cost more than the
    // rest of start-up together.
    const QResource resource(QStringLiteral(":/vocabulary/%1.txt").arg(id));
    const QByteArray bytes = resource.uncompressedData();
    // One slot per LF, plus one for a last line without it.
    registry.reserve(static_cast<int>(bytes.count('\n')) + 1);
    QByteArray digits;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        QByteArrayView line(bytes.constData() + start, end - start);
        start = end + 1;
        // Dropping the CR lets a CR LF table parse like an LF one.
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArrayView rest = line.sliced(eq + 1);
        xxCmdData entry;
        entry.name = QString::fromUtf8(line.first(eq));
        // flags counts the commas after '=', and num is that text with its commas removed:
        // "abc=1,2," gives flags 2 and num 12.
        entry.flags = static_cast<int>(rest.count(','));
        digits.clear();
        for (char c : rest)
            if (c != ',') digits.append(c);
        bool ok = false;
        entry.num = digits.trimmed().toShort(&ok);
        // Text that is no whole number in short range gives 0.
        if (!ok) entry.num = 0;
        // The name is copied before the entry is moved away.
        const QString name = entry.name;
        registry.add(name, std::move(entry));
    }
}

void Vocabulary::bindHandlers(const HandlerTables& tables) {
    handlers_ = &tables;
    if (built_) bind();
}

void Vocabulary::bind() {
    if (!handlers_) return;
    const HandlerTables& tables = *handlers_;
    // A number with no registered handler gets nullptr from QHash::value.
    for (auto& e : statements_.entries()) e.value.statement = tables.statements.value(e.value.num);
    for (auto& e : systemItems_.entries())
        e.value.statement = e.value.num > 0 ? tables.systemItems.value(e.value.num) : nullptr;
    for (auto& e : functions_.entries()) e.value.function = tables.functions.value(e.value.num);
}

QString dictionaryLineSet(const QString& text, const QString& key, const QString& value) {
    // Empty text becomes the single line, with no CR LF. Only the first line beginning "key=" is
    // replaced, so key "a" leaves "ab=…" alone.
    if (text.isEmpty()) return key + u'=' + value;
    QStringList lines = text.split(kCrLf);
    const QString head = key + u'=';
    for (QString& line : lines) {
        if (line.startsWith(head)) {
            line = head + value;
            return lines.join(kCrLf);
        }
    }
    return text + kCrLf + head + value;
}

QString csvToList(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(kCrLf)) {
        QStringList fields = line.split(u',');
        QString joined;
        bool open = false;
        for (int i = 0; i < fields.size(); ++i) {
            QString f = fields[i];
            if (i + 1 < fields.size()) f = escapeSeparators(f);
            // After a field holding a single quote mark, fields are joined with the marker rather
            // than a comma until the next such field, so the split below does not cut a quoted CSV
            // field.
            if (i > 0) joined += open ? QStringLiteral("{**}") : QStringLiteral(",");
            if (f.count(u'"') == 1) open = !open;
            joined += f;
        }
        QStringList parts = joined.split(u',');
        for (QString& p : parts)
            if (p.size() >= 2 && p.startsWith(u'"') && p.endsWith(u'"')) p = p.mid(1, p.size() - 2);
        out << parts.join(u',');
    }
    return out.join(kCrLf);
}

QString listToCsv(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(kCrLf)) {
        QStringList fields = line.split(u',');
        for (QString& f : fields) {
            QString plain = unescapeSeparators(f);
            // A field is quoted when unescaping changes it or it is not numeric: "12" stays bare,
            // "ab" becomes "\"ab\"".
            if (plain != f || !isNumeric(plain)) f = u'"' + plain + u'"';
        }
        out << fields.join(u',');
    }
    return out.join(kCrLf);
}

}  // namespace vel
