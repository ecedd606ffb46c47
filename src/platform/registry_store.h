// The per-user registry store: keys, values and their paths as scripts know
// them from the registry, kept in one INI file in the user's config folder
// ($XDG_CONFIG_HOME/velmora/registry.ini). Every key is a section named by its
// full path ("[HKEY_CURRENT_USER\Software\X]"), every value a "name=value"
// line ("@" for the default value), so ordinary INI readers can read it.
//
// The file is parsed again only when it changed on disk. A change takes a lock,
// re-reads the file, applies itself and replaces the file atomically, so
// several processes never lose each other's values and a crash never leaves
// half a file. Lines the store does not understand are kept as they are.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace vel {

// The canonical (upper-case) name of one of the seven predefined roots, or an
// empty text when `name` is none of them.
QString registryRootName(const QString& name);

class RegistryStore {
  public:
    enum class DeleteResult { Deleted, Missing, HasSubkeys, Failed };

    explicit RegistryStore(const QString& filePath = defaultPath());
    // registry.ini in the user's config folder (XDG_CONFIG_HOME honoured).
    static QString defaultPath();
    const QString& path() const { return path_; }

    // Key paths are "ROOT\sub\key" (the root any of the seven, in any case);
    // keys and value names match without regard to case. An empty name is the
    // key's default value.
    std::optional<QString> readValue(const QString& keyPath, const QString& name);
    bool keyExists(const QString& keyPath);
    // Creates the key (and its parents) when missing; false when the file
    // could not be written (the store is then unchanged).
    bool writeValue(const QString& keyPath, const QString& name, const QString& value);
    // Removes one value; true also when it did not exist.
    bool deleteValue(const QString& keyPath, const QString& name);
    // Removes a key. Unless `withSubkeys`, a key that has subkeys stays.
    DeleteResult deleteKey(const QString& keyPath, bool withSubkeys = false);

  private:
    struct Line {
        QString raw;
        QString name;   // value lines only
        QString value;  // value lines only
        bool isValue = false;
    };
    struct Section {
        QString raw;  // the header line as it was read or written
        QString name;
        std::vector<Line> lines;
        QHash<QString, int> values;  // folded value name -> its first line
    };
    struct Document {
        std::vector<QString> preamble;
        std::vector<Section> sections;
        QHash<QString, int> index;  // folded key path -> section
    };
    struct Stamp {
        QDateTime modified, changed;
        qint64 size = -1;
        bool operator==(const Stamp&) const = default;
    };

    Stamp stampOfFile() const;
    void refresh();
    static Document parse(const QString& text);
    static QString serialise(const Document& d);
    static void reindex(Document& d);
    static Section* findSection(Document& d, const QString& keyPath);
    static Line* findValue(Section& s, const QString& name);
    static void indexValues(Section& s);
    static bool hasSubkeys(const Document& d, const QString& keyPath);
    static void ensureKey(Document& d, const QString& keyPath);
    // Locks the file, re-reads it, lets `change` edit the document and writes
    // it back when `change` returns true. False when any step failed.
    template <typename Change>
    bool modify(Change change);
    bool writeDocument(const Document& d);

    QString path_;
    Document doc_;
    Stamp stamp_;
    bool loaded_ = false;
};

}  // namespace vel
