// Our media control interpreter: command strings ("open x.mid type sequencer
// alias midifile", "status midifile mode" …) drive devices by alias. Blanks
// separate words, double quotes group them, keywords ignore case.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "media/mci/mci_device.h"

namespace vel::media::mci {

enum class TimeFormat { Milliseconds, Msf, Tmsf };

// Splits a command at blanks, keeping double-quoted groups whole.
QStringList splitCommand(const QString& command);

class Interpreter {
  public:
    // Finds the window a "parent" handle names; set by the window layer.
    std::function<QObject*(qint64)> windowForHandle;
    // Lets events run while "play … wait" waits; returns false to stop waiting.
    std::function<bool()> waitRound;
    // Makes a device of a type ("sequencer", "waveaudio", "mpegvideo",
    // "cdaudio"); replaceable so each device kind lives in its own file.
    std::function<std::unique_ptr<Device>(const QString& type)> makeDevice;

    Interpreter();
    ~Interpreter();
    // Runs one command string; 0 on success, else an Error number. `reply`
    // receives the answer (empty for most commands).
    int send(const QString& command, QString* reply);
    // The text of an error number, in Japanese.
    static QString errorText(int error);
    // Words a failing device added (a soundfont's path), for the last command.
    const QString& lastDetail() const { return lastDetail_; }
    void closeAll();
    Device* device(const QString& alias);
    bool isOpen(const QString& alias) const { return devices_.contains(alias.toLower()); }

  private:
    struct Entry {
        std::unique_ptr<Device> device;
        QString type;
        TimeFormat format = TimeFormat::Milliseconds;
    };
    int open(const QStringList& words);
    int status(Entry& entry, const QStringList& words, QString* reply);
    int set(Entry& entry, const QStringList& words);
    int play(Entry& entry, const QStringList& words);
    int seek(Entry& entry, const QStringList& words);
    QString formatPosition(Entry& entry, qint64 ms);
    QString formatLength(Entry& entry, qint64 ms, int track);
    // A time text in the entry's format as milliseconds; -1 when malformed.
    qint64 parseTime(Entry& entry, const QString& text);

    std::map<QString, Entry> devices_;  // key: alias in lower case
    QString lastDetail_;
};

// The type a file's name suggests: .mid/.rmi sequencer, .wav waveaudio,
// anything else mpegvideo.
QString typeForFile(const QString& path);

}  // namespace vel::media::mci
