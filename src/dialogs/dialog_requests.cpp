/*
 * Turns a "|"-separated filter into description and pattern pairs, formats them for Qt, and makes
 * script paths absolute with "/".
 */
#include "dialogs/dialog_requests.h"

#include <QDir>

namespace vel {

std::vector<NameFilter> nameFilters(const QString& barSeparated) {
    std::vector<NameFilter> filters;
    const QStringList parts = barSeparated.split(u'|');
    // For example, "Text|*.txt;*.md|All" gives ("Text", "*.txt *.md") and ("All", "All").
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = trimBlanks(parts[i]);
        QString patterns = i + 1 < parts.size() ? trimBlanks(parts[i + 1]) : description;
        if (description.isEmpty() && patterns.isEmpty()) continue;
        patterns.replace(u';', u' ');
        filters.emplace_back(description.isEmpty() ? patterns : description, patterns.simplified());
    }
    return filters;
}

QString qtNameFilter(const NameFilter& f) {
    return f.first + QStringLiteral(" (") + f.second + u')';
}

QString absolutePath(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    // Backslashes become "/", a relative path is joined to the current directory, and cleanPath
    // removes "." and "..".
    return QDir::cleanPath(QDir::current().absoluteFilePath(p));
}

}  // namespace vel
