// The tray icon: one icon per engine in the desktop's notification area,
// standing for a script window. Qt talks to a StatusNotifierItem host over
// D-Bus or to an XEmbed tray on X11; without either the icon keeps its words
// and shows nowhere.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>

namespace vel {

class ObjectModel;
class VELWindow;

class TrayIcon : public QObject {
    Q_OBJECT
  public:
    explicit TrayIcon(ObjectModel& model);
    ~TrayIcon() override;

    // «「」をタスクトレイに追加»: the current window's icon and title.
    void add();
    // «タスクトレイを消せ»
    void remove();
    // The words of «タスクトレイの…»: アイコン and 説明.
    QString property(bool get, const QString& word, const QString& raw);
    // A run starts: the no-tray notice may show once again.
    void reset() { noticed_ = false; }
    // A run ends: an icon it added goes.
    void endRun() { remove(); }

    // The Qt icon, made on first use (tests drive its signals).
    QSystemTrayIcon* icon();
    bool shown() const { return icon_ && icon_->isVisible(); }

  private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    // Runs the window's mouse-move event with a message number as the mouse's x.
    void mouseMessage(VELWindow* w, int message);
    bool loadIcon(const QString& file, int index);
    void refresh();

    ObjectModel& model_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QPointer<VELWindow> window_;
    QIcon image_;
    QString file_, tip_;
    bool noticed_ = false;
};

}  // namespace vel
