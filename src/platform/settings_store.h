// The private settings store: a few named settings kept in a scrambled text file
// in the user's config folder. The engine reads the security setting
// "Velmora\Sec" from it; a configuration tool writes it through the same class.
#pragma once

#include <QString>

namespace vel {

class QuenSys {
  public:
    // The store's file; VELMORA_SETTINGS_FILE overrides it (tests use their own).
    QuenSys();
    explicit QuenSys(const QString& filePath) : path_(filePath) {}

    QString getQSetting(const QString& name, const QString& defaultValue = QString()) const;
    // Stores, replaces or, with the value "{{{Del}}}", deletes a setting; false
    // when the file could not be read or written (it is then as it was).
    bool setQSetting(const QString& name, const QString& value) const;
    QString windowsSDir() const;
    QString windowsMDir() const;
    static QString angouOut(const QString& text, const QString& marker);
    static QString angouIn(const QString& text, const QString& marker);
    static QString marker();
    const QString& path() const { return path_; }

  private:
    QString path_;
};

}  // namespace vel
