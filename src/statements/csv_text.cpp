/*
 * Converts between the language's lists and CSV text one CR LF row at a time. Writing splits each
 * row at bare commas and quotes fields as needed; reading parses each line with a quote-aware
 * scanner, then escapes separators again.
 */
#include "statements/csv_text.h"

#include <QStringList>

#include "core/textops.h"

namespace vel {

namespace {

QString quoteField(const QString& field) {
    const QString plain = unescapeSeparators(field);
    // Empty fields and numbers with nothing escaped stay bare: 12 stays 12, while ab becomes "ab"
    // and a"b becomes "a""b".
    if (field.isEmpty() || (plain == field && isNumeric(plain))) return field;
    QString q = plain;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// The fields of one CSV line, quotes resolved.
QStringList csvFields(const QString& line) {
    QStringList fields;
    QString field;
    bool inQuotes = false, quotedField = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == u',') {
            fields << field;
            field.clear();
            quotedField = false;
        } else if (c == u'"' && field.isEmpty() && !quotedField) {
            inQuotes = quotedField = true;
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

}  // namespace

QString listToCsvText(const QString& list) {
    QStringList rows = list.split(kCrLf);
    for (QString& row : rows) {
        QStringList fields = row.split(u',');
        for (QString& f : fields) f = quoteField(f);
        row = fields.join(u',');
    }
    return rows.join(kCrLf);
}

QString csvTextToList(const QString& csv) {
    QStringList rows = csv.split(kCrLf);
    for (QString& row : rows) {
        QStringList fields = csvFields(row);
        for (QString& f : fields) f = escapeSeparators(f);
        row = fields.join(u',');
    }
    return rows.join(kCrLf);
}

}  // namespace vel
