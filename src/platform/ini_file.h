// Settings files ("profile strings"): INI files read and changed the way
// scripts written for Windows expect. Sections and keys match without regard
// to case; blanks around names and values are ignored; ";" lines and lines
// without "=" are skipped; one pair of enclosing quotes is removed from a value.
//
// A change touches only the line it concerns and keeps every other byte of the
// file (comments, blank lines, line ends, encoding, byte-order mark); the file
// is replaced atomically and keeps its permissions.
#pragma once

#include <QString>

namespace vel {

// The value of `key` in `section`, or `defaultValue` when the file, the
// section or the key is missing.
QString readProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue);

// Sets a key (added after the section's last entry, the section added at the
// end when missing). A missing file is created in the system code page with
// CR LF line ends, or in UTF-8 when the text needs it; its folder never is.
// False, with the file unchanged, when it cannot be written or its encoding
// cannot hold the text.
bool writeProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value);
// Removes a key; true also when there was none.
bool deleteProfileKey(const QString& path, const QString& section, const QString& key);
// Removes a whole section with its lines; true also when there was none.
bool deleteProfileSection(const QString& path, const QString& section);

}  // namespace vel
