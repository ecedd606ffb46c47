#include "functions/replace_text.h"

#include <QStringMatcher>
#include <cstring>
#include <vector>

namespace vel {

namespace {

// Kept free of branches the compiler cannot turn into a select, so that it
// runs as vector code: this file is built with loop vectorisation on.
void replaceUnits(const char16_t* in, char16_t* out, qsizetype n, char16_t from, char16_t to) {
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        out[i] = c == from ? to : c;
    }
}

}  // namespace

QString replacedText(const QString& text, const QString& from, const QString& to) {
    if (from.isEmpty() || text.size() < from.size()) return text;
    if (from.size() == 1) {
        const qsizetype first = text.indexOf(from.front());
        if (first < 0) return text;
        if (to.size() == 1) {
            // One unit for another: the result has the text's length, so it is
            // written once, straight from the source, with no search pass.
            QString out(text.size(), Qt::Uninitialized);
            const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
            char16_t* o = reinterpret_cast<char16_t*>(out.data());
            std::memcpy(o, in, static_cast<std::size_t>(first) * sizeof(char16_t));
            replaceUnits(in + first, o + first, text.size() - first, from.front().unicode(),
                         to.front().unicode());
            return out;
        }
    }
    // Find every occurrence first, so that the result is sized once and each
    // piece copied once.
    const QStringMatcher matcher(from);
    std::vector<qsizetype> hits;
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0;
         at = matcher.indexIn(text, at + from.size()))
        hits.push_back(at);
    if (hits.empty()) return text;
    QString out;
    out.reserve(text.size() + static_cast<qsizetype>(hits.size()) * (to.size() - from.size()));
    qsizetype done = 0;
    for (const qsizetype at : hits) {
        out.append(QStringView(text).mid(done, at - done));
        out.append(to);
        done = at + from.size();
    }
    out.append(QStringView(text).mid(done));
    return out;
}

}  // namespace vel
