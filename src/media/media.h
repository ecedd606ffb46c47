// Media playback for scripts: the play, repeat-play, pause and stop
// statements, the MCI command statement, the media pseudo-objects and the
// repeat check. The state lives with the engine and goes at its end clean-up.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/engine.h"
#include "media/audio_player.h"
#include "media/mci/mci_interpreter.h"
#include "media/mp3_player.h"

namespace vel::media {

// Device numbers of the stop, pause and property statements.
enum Kind : int { kAll = 0, kMidi = 1, kVideo = 2, kCd = 3, kMp3 = 4, kMelody = 5 };

// The device a word names ("ＭＩＤＩ", "動画", "ＣＤ" …); kAll for any other.
Kind kindOfWord(const QString& word);

class MediaSystem : public QObject {
  public:
    explicit MediaSystem(Engine& engine);
    ~MediaSystem() override;

    // The media state of an engine, made on first use.
    static MediaSystem& of(Engine& e);

    void play(bool repeat);
    void pause(Kind kind);
    void stop(Kind kind);
    // "再生中", "一時停止中", "停止中" or a device's own answer; kind -1 is the
    // device started last.
    QString status(int kind);
    // Plays the repeated medium again when it has stopped.
    void repeatCheck();
    // Sends an MCI command; reports its error (499) when `report` is set.
    int mci(const QString& command, QString* reply, bool report);
    void endCleanup();
    void resetRun();

    // Pseudo-object properties: nullopt when the word names no property.
    std::optional<QString> readProperty(Kind kind, const QString& word);
    bool writeProperty(Kind kind, const QString& word, const QString& value);
    int lastDevice() const { return state_[0]; }

    mci::Interpreter& interpreter() { return mci_; }
    // The melody output's close, installed by the melody player.
    std::function<void()> closeMelody;

  private:
    void playCd(bool repeat);
    void watchDisc(bool on);
    void playFile(const QString& name, const QString& raw, bool repeat);
    void playWave(const QString& path, bool repeat);
    void playSystemSound(const QString& name);
    bool openMp3(const QString& path);
    QString parentPart();
    void reportMci(int error);
    std::optional<QString> midiProperty(const QString& word);
    std::optional<QString> videoProperty(const QString& word);
    std::optional<QString> cdProperty(const QString& word);
    std::optional<QString> mp3Property(const QString& word);
    bool writeMp3(const QString& word, const QString& value);
    bool writeMp3Tag(const QString& word, const QString& value);
    bool setMp3Setting(const QString& word, int value);
    QString mciReply(const QString& command);

    Engine& engine_;
    mci::Interpreter mci_;
    AudioPlayer wave_;
    Mp3Player mp3_;
    std::array<int, 5> state_{};
    bool repeatPlay_ = false;
    QString repeatFile_;
    QString repeatCd_;  // the CD play command to repeat
    bool mp3Fallback_ = false;
    QString midiTitle_;
    QString mp3File_;
    QTimer pollTimer_;
    QElapsedTimer discChecked_;
    bool checkingDisc_ = false;
};

// Statements 500–503 and "命令".
void registerMediaHandlers(HandlerTables& t);
// Makes the devices of the interpreter (each kind in its own file).
std::unique_ptr<mci::Device> makeMciDevice(const QString& type);

}  // namespace vel::media
