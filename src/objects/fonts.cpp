// Japanese fonts on a machine without the fonts scripts name: the names of
// the Windows Japanese families map to the IPA families (Noto CJK second).
#include <QApplication>
#include <QFont>

#include "objects/adding.h"

namespace vel {

namespace {

struct FontMapping {
    QStringList names;  // half-width spellings with half-width blanks
    QString family;
    QString second;
};

const std::vector<FontMapping>& fontMappings() {
    static const std::vector<FontMapping> table = {
        {{QStringLiteral("MS ゴシック"), QStringLiteral("MS Gothic")},
         QStringLiteral("IPAGothic"),
         QStringLiteral("Noto Sans CJK JP")},
        {{QStringLiteral("MS Pゴシック"), QStringLiteral("MS PGothic"),
          QStringLiteral("MS UI Gothic"), QStringLiteral("ＭＳ ＵＩ Gothic"),
          QStringLiteral("メイリオ"), QStringLiteral("Meiryo"), QStringLiteral("Meiryo UI")},
         QStringLiteral("IPAPGothic"),
         QStringLiteral("Noto Sans CJK JP")},
        {{QStringLiteral("MS 明朝"), QStringLiteral("MS Mincho")},
         QStringLiteral("IPAMincho"),
         QStringLiteral("Noto Serif CJK JP")},
        {{QStringLiteral("MS P明朝"), QStringLiteral("MS PMincho")},
         QStringLiteral("IPAPMincho"),
         QStringLiteral("Noto Serif CJK JP")},
    };
    return table;
}

QString fullWidthAscii(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() >= 0x21 && c.unicode() <= 0x7E) c = QChar(c.unicode() + 0xFEE0);
    return out;
}

// Every spelling of a name: letters in either width, blanks in either width
// or left out.
QStringList spellings(const QString& name) {
    QStringList out;
    for (const QString& letters : {name, fullWidthAscii(name)}) {
        for (const QString& blank : {QStringLiteral(" "), QStringLiteral("\u3000"), QString()}) {
            QString s = letters;
            s.replace(u' ', blank);
            if (!out.contains(s)) out << s;
        }
    }
    return out;
}

}  // namespace

void installJapaneseFonts() {
    static bool done = false;
    if (done) return;
    done = true;
    // Asking which families are installed would fill Qt's font database at
    // every start, though a script that shows nothing never needs it. A
    // substitute that is not installed is passed over when a font is
    // matched, so every candidate is named, in order.
    for (const FontMapping& m : fontMappings())
        for (const QString& name : m.names)
            for (const QString& s : spellings(name))
                QFont::insertSubstitutions(s, {m.family, m.second});
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    font.setPointSize(9);
    QApplication::setFont(font);
}

}  // namespace vel
