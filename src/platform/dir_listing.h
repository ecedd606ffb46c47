// Listing folders for the file and folder list functions: wildcard patterns
// as scripts write them, one stable order, and recursive walks that never
// follow a link into a folder (so a link loop cannot trap them).
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace vel {

// A name pattern: "*", "?", "#" (a digit), "[abc]", "[!abc]"; case is ignored.
class NamePattern {
  public:
    explicit NamePattern(const QString& pattern);
    bool matches(const QString& name) const;

  private:
    QRegularExpression re_;
};

// Patterns of a name part such as "*.txt;*.doc": lower-cased and split at
// ";". An empty name part gives no patterns, which lets every name through.
std::vector<NamePattern> patternsOf(const QString& namePart);

struct FolderEntries {
    QStringList files;        // everything that is not a folder, hidden ones too
    QStringList folders;      // subfolders, links to folders among them
    QStringList realFolders;  // subfolders that are not links: the ones to descend into
    bool ok = false;          // false when the folder could not be read
};

// The entries of one folder, without "." and "..", each list sorted by the
// upper-cased names compared by code unit. An empty folder means the current one.
FolderEntries readFolder(const QString& folder);

// Splits a list argument into its folder (ending "/", or empty for the current
// folder) and its name part, at the last "/" or "\".
void splitListArgument(const QString& argument, QString* folder, QString* namePart);

// The names that pass the patterns: each name once per pattern it matches, or
// every name once when there are no patterns.
QStringList filterNames(const QStringList& names, const std::vector<NamePattern>& patterns,
                        const QString& prefix = QString());

// Sorts names as every list here is sorted.
void sortNames(QStringList* names);

}  // namespace vel
