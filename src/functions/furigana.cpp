#include "functions/furigana.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <memory>

#include "core/kana.h"
#include "functions/mecab_api.h"

namespace vel {

namespace {

struct TaggerDeleter {
    void operator()(mecab_t* m) const { mecab().mecab_destroy(m); }
};
using Tagger = std::unique_ptr<mecab_t, TaggerDeleter>;

// The dictionary folder: VELMORA_MECAB_DICDIR when set, else Debian's UTF-8
// IPA dictionary when installed, else whatever the analyser's own settings name.
QString dictionaryFolder() {
    const QByteArray env = qgetenv("VELMORA_MECAB_DICDIR");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    const QString debian = QStringLiteral("/var/lib/mecab/dic/ipadic-utf8");
    if (QFileInfo(debian).isDir()) return debian;
    return QString();
}

// One analyser per dictionary folder for the life of the process: creating one
// loads the dictionary, which costs far more than reading a text.
mecab_t* tagger(QString* problem) {
    if (!mecab().missing.isEmpty()) {
        *problem = QStringLiteral("no morphological analyser (MeCab): ") + mecab().missing;
        return nullptr;
    }
    static QHash<QString, std::shared_ptr<mecab_t>> taggers;
    const QString folder = dictionaryFolder();
    if (auto it = taggers.constFind(folder); it != taggers.constEnd()) return it->get();
    QByteArray arg;
    if (!folder.isEmpty()) arg = "-d " + folder.toLocal8Bit();
    mecab_t* m = mecab().mecab_new2(arg.constData());
    if (!m) {
        *problem = QString::fromLocal8Bit(mecab().mecab_strerror(nullptr));
        if (problem->isEmpty())
            *problem = QStringLiteral("no dictionary in ") +
                       (folder.isEmpty() ? QStringLiteral("the default place") : folder);
        return nullptr;
    }
    const mecab_dictionary_info_t* info = mecab().mecab_dictionary_info(m);
    const QByteArray charset = info && info->charset ? QByteArray(info->charset).toLower() : "";
    if (charset != "utf-8" && charset != "utf8") {
        *problem = QStringLiteral("dictionary is not UTF-8: ") + QString::fromLatin1(charset);
        mecab().mecab_destroy(m);
        return nullptr;
    }
    taggers.insert(folder, std::shared_ptr<mecab_t>(m, TaggerDeleter()));
    return m;
}

// The reading field of a node's features (the eighth), or empty when the
// dictionary gives none.
QString readingField(const mecab_node_t* node) {
    const QString feature = QString::fromUtf8(node->feature);
    const QStringList fields = feature.split(u',');
    if (fields.size() < 8) return QString();
    const QString reading = fields[7];
    return reading == QStringLiteral("*") ? QString() : reading;
}

}  // namespace

bool furiganaOf(const QString& text, QString* reading, QString* problem) {
    reading->clear();
    mecab_t* m = tagger(problem);
    if (!m) return false;
    if (text.isEmpty()) return true;
    const QByteArray input = text.toUtf8();
    const mecab_node_t* node = mecab().mecab_sparse_tonode(m, input.constData());
    if (!node) {
        *problem = QString::fromLocal8Bit(mecab().mecab_strerror(m));
        return false;
    }
    qsizetype done = 0;  // bytes of the input already accounted for
    for (; node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
        const qsizetype at = node->surface - input.constData();
        if (at > done) *reading += QString::fromUtf8(input.mid(done, at - done));
        const QString surface = QString::fromUtf8(node->surface, node->length);
        const QString r = readingField(node);
        *reading += toHiragana(r.isEmpty() ? halfKatakanaToFull(surface) : r);
        done = at + node->length;
    }
    if (done < input.size()) *reading += QString::fromUtf8(input.mid(done));
    return true;
}

}  // namespace vel
