/*
 * Turns script wildcard patterns into anchored, case-insensitive regular expressions and lists one
 * folder with POSIX readdir, sorting its entries into separate lists of files, folders and folders
 * that are not links. Callers split an argument with splitListArgument, build patterns from the
 * name part with patternsOf, read the folder part with readFolder, and pass each list through
 * filterNames with the folder as its prefix.
 */
#include "platform/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>

namespace vel {

namespace {

// The regular expression of a wildcard pattern.
QString patternExpression(const QString& p) {
    // Each character becomes a regex piece between \A and \z, so the whole name must match:
    // "*.t?t" gives \A.*\.t.t\z, and "a#" gives \Aa[0-9]\z.
    QString re = QStringLiteral("\\A");
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'*') {
            re += QStringLiteral(".*");
        } else if (c == u'?') {
            re += u'.';
        } else if (c == u'#') {
            re += QStringLiteral("[0-9]");
        } else if (c == u'[' && p.indexOf(u']', i + 1) > i + 1) {
            const qsizetype close = p.indexOf(u']', i + 1);
            QString set = p.mid(i + 1, close - i - 1);
            const bool negated = set.startsWith(u'!');
            if (negated) set.remove(0, 1);
            QString body;
            for (QChar s : set)
                body += (s == u'-') ? QString(s) : QRegularExpression::escape(QString(s));
            re += u'[' + QString(negated ? QStringLiteral("^") : QString()) + body + u']';
            i = close;
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    return re + QStringLiteral("\\z");
}

// Only links and entries reported as DT_UNKNOWN cost an lstat or stat. stat follows the link, so a
// link to a folder counts as a folder, and a dangling link counts as a file.
bool isFolder(const QByteArray& path, unsigned char type, bool* link) {
    *link = type == DT_LNK;
    if (type == DT_DIR) return true;
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat st;
    if (type == DT_UNKNOWN && lstat(path.constData(), &st) == 0) {
        *link = S_ISLNK(st.st_mode);
        if (!*link) return S_ISDIR(st.st_mode);
    }
    return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

NamePattern::NamePattern(const QString& pattern)
    : re_(patternExpression(pattern), QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::DotMatchesEverythingOption) {}

bool NamePattern::matches(const QString& name) const {
    return re_.match(name).hasMatch();
}

std::vector<NamePattern> patternsOf(const QString& namePart) {
    std::vector<NamePattern> out;
    if (namePart.isEmpty()) return out;
    for (const QString& p : namePart.toLower().split(u';', Qt::SkipEmptyParts))
        out.emplace_back(p.trimmed());
    return out;
}

void sortNames(QStringList* names) {
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(names->size());
    // Pairs compare by upper-cased key first and original name second, so ties break by code unit:
    // "b", "A", "a" become "A", "a", "b".
    for (const QString& n : *names) keyed.emplace_back(n.toUpper(), n);
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < names->size(); ++i) (*names)[i] = keyed[i].second;
}

FolderEntries readFolder(const QString& folder) {
    FolderEntries r;
    // An empty folder reads "."; when opendir fails, ok stays false and every list stays empty.
    const QByteArray base = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = opendir(base.constData());
    if (!dir) return r;
    r.ok = true;
    const QByteArray prefix = base.endsWith('/') ? base : base + '/';
    while (struct dirent* d = readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        const QString name = QFile::decodeName(n);
        bool link = false;
        if (isFolder(prefix + n, d->d_type, &link)) {
            r.folders << name;
            if (!link) r.realFolders << name;
        } else {
            r.files << name;
        }
    }
    closedir(dir);
    sortNames(&r.files);
    sortNames(&r.folders);
    sortNames(&r.realFolders);
    return r;
}

void splitListArgument(const QString& argument, QString* folder, QString* namePart) {
    // The later separator wins: "C:\docs\*.txt" gives folder "C:/docs/" and name part "*.txt". The
    // folder keeps its trailing slash so it can be put straight in front of each name.
    const qsizetype cut = std::max(argument.lastIndexOf(u'/'), argument.lastIndexOf(u'\\'));
    *folder = cut < 0 ? QString() : argument.left(cut + 1);
    folder->replace(u'\\', u'/');
    *namePart = argument.mid(cut + 1);
}

QStringList filterNames(const QStringList& names, const std::vector<NamePattern>& patterns,
                        const QString& prefix) {
    QStringList out;
    for (const QString& n : names) {
        if (patterns.empty()) {
            out << prefix + n;
            continue;
        }
        for (const NamePattern& p : patterns)
            if (p.matches(n)) out << prefix + n;
    }
    return out;
}

}  // namespace vel
