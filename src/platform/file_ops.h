// Copying, moving, renaming and deleting files and folders, as the file
// statements need it: folders with their contents, copies that keep modes,
// times and symbolic links, wildcard and several-name sources. Every failure
// comes back with the system's reason; nothing here asks the user.
#pragma once

#include <QString>
#include <QStringList>

namespace vel {

// The entries a source text names: names separated by NUL characters, each
// with wildcards allowed in its last part. A name without wildcards is given
// back as it is, whether or not it exists.
QStringList expandSources(const QString& sources);

// True when the path exists in any form (a dangling link counts).
bool entryExists(const QString& path);

// Copies a file, a link (as a link) or a folder with its contents to `to`,
// replacing a file there. Empty on success, else the reason.
QString copyEntry(const QString& from, const QString& to);
// Renames, or copies and removes across file systems.
QString moveEntry(const QString& from, const QString& to);
// Removes a file, a link or a folder with its contents, at once.
QString removeEntry(const QString& path);
// Moves an entry to the desktop's trash; empty on success, else the reason.
QString trashEntry(const QString& path);

}  // namespace vel
