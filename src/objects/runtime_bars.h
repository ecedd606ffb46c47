// Status bars, tab strips, progress bars and sliders as run-time controls.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QList>
#include <optional>

#include "objects/objects.h"
#include "objects/runtime_controls.h"

class QTabBar;
class QTimer;

namespace vel {

// A status bar: a row of framed panels docked at the bottom of its window.
// Time and date panels follow the clock; lock panels show a key's state.
class VELStatusBar : public QWidget {
    Q_OBJECT
  public:
    explicit VELStatusBar(QWidget* parent);
    struct Panel {
        QLabel* label;
        int style = 0, width = 96, minWidth = 10, bevel = 1, autoSize = 0, alignment = 0;
    };
    QList<Panel> panels;
    Panel* panel(int n) { return n >= 1 && n <= panels.size() ? &panels[n - 1] : nullptr; }
    // Adds a panel: a kind word (時間, 日付, lock keys) or a text panel.
    void addPanel(const QString& text);
    void setStyleOf(Panel& p, int style);
    void clearPanels();
    void refresh();
    void relayout();

  protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTimer* clock_;
    bool insertMode_ = false;
};

// A tab strip: a tab bar over a framed client area.
class VELTabStrip : public QWidget {
    Q_OBJECT
  public:
    explicit VELTabStrip(QWidget* parent);
    ControlHost host;
    QTabBar* bar;
    QFrame* client;
    int placement = 0, style = 0;
    bool separators = false;
    void setPlacement(int p);
    void relayout();

  protected:
    void resizeEvent(QResizeEvent*) override;
};

// Property words of these controls; nullopt / false for an unknown word.
struct BarProperties {
    ObjectModel& m;
    Engine& e;
    std::optional<QString> get(QObject* o, const QString& word);
    bool set(QObject* o, const QString& word, const QString& raw, const QString& value,
             double number);
    bool canSet(QObject* o, const QString& word) const;
};

bool isBarControl(const QObject* o);

}  // namespace vel
