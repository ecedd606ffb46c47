// Status bars, tab strips, progress bars and sliders: the widgets and their
// property words («ステータスバー１の２番目の内容», «タブ１の選択», «スライダ１の数字»).
#include "objects/runtime_bars.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QProgressBar>
#include <QSlider>
#include <QTabBar>
#include <QTime>
#include <QTimer>

#include "objects/adding.h"
#include "objects/x11_indicators.h"

namespace vel {

namespace {

// Tab selection and separators read as the words True and False, not as the 1 and 0 that common
// words give.
QString truth(bool b) {
    return QString::fromLatin1(b ? "True" : "False");
}

// A known word gives its index; otherwise the number goes through toInt32. For example, "均等" gives
// 1 and 2.0 gives 2.
int wordOrNumber(const QStringList& words, const QString& value, double number) {
    const int i = static_cast<int>(words.indexOf(value));
    return i >= 0 ? i : toInt32(number);
}

// The index is a panel's autoSize: 0 keeps its stored width, 1 is a spring that shares spare
// space, and 2 fits its text (see relayout).
const QStringList& sizingWords() {
    static const QStringList w = {QStringLiteral("標準"), QStringLiteral("均等"),
                                  QStringLiteral("自動")};
    return w;
}
// The index is a panel's alignment, used in relayout to pick left, centre or right text.
const QStringList& panelPlaceWords() {
    static const QStringList w = {QStringLiteral("左側"), QStringLiteral("中央"),
                                  QStringLiteral("右側")};
    return w;
}
// The index is the placement passed to setPlacement, in the same order as its shape table.
const QStringList& tabPlaceWords() {
    static const QStringList w = {QStringLiteral("上側"), QStringLiteral("下側"),
                                  QStringLiteral("左側"), QStringLiteral("右側")};
    return w;
}
// The index is tabs->style: 0 draws the base line, 2 turns on document mode, and 1 does neither.
const QStringList& tabStyleWords() {
    static const QStringList w = {QStringLiteral("標準"), QStringLiteral("ボタン"),
                                  QStringLiteral("フラット")};
    return w;
}

// Panel kinds by the word that adds them.
int panelStyleOf(const QString& text) {
    // Style numbers match the cases in refresh, and unknown text gives 0, a plain text panel.
    // Style 4 has no word here and can be set only by number through 種類.
    static const QHash<QString, int> kinds = {
        {QStringLiteral("大文字ロック"), 1},   {QStringLiteral("テンキーロック"), 2},
        {QStringLiteral("インサートキー"), 3}, {QStringLiteral("時間"), 5},
        {QStringLiteral("日付"), 6},           {QStringLiteral("カナロック"), 7}};
    return kinds.value(text, 0);
}

// "3番目の内容" → 3 and "内容"; 0 when the word has no panel or tab number.
int numberedWord(Engine& e, const QString& word, QString* rest) {
    // The text before 番目の is evaluated as a number expression, and the rest starts three
    // characters after it. For example, "3番目の内容" gives 3 and "内容". A word that starts with 番目の
    // also gives 0.
    const int at = static_cast<int>(word.indexOf(QStringLiteral("番目の")));
    if (at <= 0) return 0;
    *rest = word.mid(at + 3);
    return static_cast<qint16>(toInt32(e.evaluateNumber(word.left(at))));
}

// Tells of each press of the Insert key once: to the widget that receives it
// first (the focused one, or a window without one), not to its parents.
class InsertKeyWatch : public QObject {
  public:
    InsertKeyWatch(QObject* parent, std::function<void()> pressed)
        : QObject(parent), pressed_(std::move(pressed)) {}

  protected:
    // Installed on the whole application, the filter sees a key press at each widget on its
    // delivery path. Only the focus widget, or a window when nothing has focus, acts on it, so one
    // press fires once.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat is ignored, so holding Insert down toggles only once.
        if (key->key() != Qt::Key_Insert || key->isAutoRepeat()) return false;
        QWidget* focus = QApplication::focusWidget();
        auto* w = static_cast<QWidget*>(watched);
        if (w == focus || (!focus && w->isWindow())) pressed_();
        // The event is never consumed, so the widgets still receive Insert.
        return false;
    }

  private:
    std::function<void()> pressed_;
};

}  // namespace

// True for the four widget classes this file gives property words to.
bool isBarControl(const QObject* o) {
    return qobject_cast<const VELStatusBar*>(o) || qobject_cast<const VELTabStrip*>(o) ||
           qobject_cast<const QProgressBar*>(o) || qobject_cast<const QSlider*>(o);
}

// ---------------------------------------------------------------- status bar

VELStatusBar::VELStatusBar(QWidget* parent) : QWidget(parent) {
    // The timer is parented to the bar, so it stops and is deleted along with it.
    clock_ = new QTimer(this);
    // Often enough that a lock key or a new minute shows at once.
    clock_->setInterval(250);
    connect(clock_, &QTimer::timeout, this, &VELStatusBar::refresh);
    clock_->start();
    // Watches the parent's resizes so the bar stays docked (see eventFilter).
    if (parent) parent->installEventFilter(this);
    // The insert panel follows the Insert key pressed in any of our windows.
    qApp->installEventFilter(new InsertKeyWatch(this, [this] {
        insertMode_ = !insertMode_;
        refresh();
    }));
    // The bar starts docked at the bottom, value 2 in the 配置 numbering.
    setProperty("velAlign", 2);
    resize(parent ? parent->width() : 200, 22);
    // The bar starts with one empty spring panel that fills its width.
    addPanel(QString());
    panels[0].autoSize = 1;
    relayout();
}

void VELStatusBar::addPanel(const QString& text) {
    Panel p;
    // New panels start 96 pixels wide and as tall as the bar.
    p.label = new QLabel(this);
    p.label->setFrameShape(QFrame::Panel);
    p.label->setFrameShadow(QFrame::Sunken);
    p.label->resize(96, height());
    p.label->show();
    // p is appended before styling. Because it is a copy, setStyleOf is given the stored element
    // through panels.last(), while the label pointer is shared between the two.
    panels.append(p);
    const int style = panelStyleOf(text);
    if (style == 0) p.label->setText(text);
    setStyleOf(panels.last(), style);
}

void VELStatusBar::setStyleOf(Panel& p, int style) {
    // refresh fills in clock and lock text first, so relayout can size text-fitted panels to it.
    p.style = style;
    refresh();
    relayout();
}

void VELStatusBar::clearPanels() {
    // Panels own their labels, so each label is deleted before the list is cleared.
    for (Panel& p : panels) delete p.label;
    panels.clear();
}

namespace {

// A lock panel shows its key's name, lit while the lock is on; dimmed where
// the platform does not tell the state.
void showLock(QLabel* label, const char* shown, const char* indicator) {
    label->setText(QString::fromLatin1(shown));
    // A state the indicator query cannot give shows the same as off.
    label->setEnabled(x11Indicator(indicator).value_or(false));
}

}  // namespace

// Clock panels show the time and date; lock panels the keyboard's indicators.
void VELStatusBar::refresh() {
    // Runs every 250 ms from the clock timer, so times and lock states update without any event.
    // Plain panels (style 0 or unknown) are re-enabled on each tick.
    for (Panel& p : panels) {
        switch (p.style) {
            case 1:
                showLock(p.label, "CAPS", "Caps Lock");
                break;
            case 2:
                showLock(p.label, "NUM", "Num Lock");
                break;
            case 3:
                p.label->setText(QStringLiteral("INS"));
                p.label->setEnabled(insertMode_);
                break;
            case 4:
                showLock(p.label, "SCRL", "Scroll Lock");
                break;
            case 5:
                p.label->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
                break;
            case 6:
                p.label->setText(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
                break;
            case 7:
                showLock(p.label, "KANA", "Kana");
                break;
            default:
                p.label->setEnabled(true);
                break;
        }
    }
}

// Fixed panels keep their width, automatic ones fit their text, and the
// spring panels share what is left.
void VELStatusBar::relayout() {
    // The first pass sums the widths of non-spring panels; the second places all panels left to
    // right. For example, at width 400 with fixed panels of 96 and 80 and two springs, spare is
    // 224 and each spring gets 112 unless its minWidth is larger.
    int fixed = 0, springs = 0;
    for (const Panel& p : panels) {
        if (p.autoSize == 1)
            ++springs;
        else if (p.autoSize == 2)
            fixed += std::max(p.minWidth, p.label->sizeHint().width());
        else
            fixed += std::max(p.minWidth, p.width);
    }
    // Spare never goes negative. When fixed panels overflow, springs shrink to their minWidth and
    // the later panels run past the edge.
    const int spare = std::max(0, width() - fixed);
    int x = 0;
    for (Panel& p : panels) {
        int w = p.autoSize == 1   ? std::max(p.minWidth, springs ? spare / springs : 0)
                : p.autoSize == 2 ? std::max(p.minWidth, p.label->sizeHint().width())
                                  : std::max(p.minWidth, p.width);
        p.label->setGeometry(x, 0, w, height());
        static const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        // alignment is clamped, so out-of-range values still index the table.
        p.label->setAlignment(align[std::clamp(p.alignment, 0, 2)] | Qt::AlignVCenter);
        x += w;
    }
}

void VELStatusBar::resizeEvent(QResizeEvent*) {
    relayout();
}

bool VELStatusBar::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the bar at full width against the bottom (2) or the top (1) of its parent. Other
    // alignments leave the bar alone.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        QWidget* area = parentWidget();
        if (property("velAlign").toInt() == 2)
            setGeometry(0, area->height() - height(), area->width(), height());
        else if (property("velAlign").toInt() == 1)
            setGeometry(0, 0, area->width(), height());
    }
    // The parent's event always continues on to the parent.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- tab strip

VELTabStrip::VELTabStrip(QWidget* parent) : QWidget(parent) {
    // bar holds the tabs, and client is the framed page area that relayout places beside it.
    bar = new QTabBar(this);
    bar->setDrawBase(true);
    client = new QFrame(this);
    client->setFrameShape(QFrame::StyledPanel);
    resize(200, 150);
}

void VELTabStrip::setPlacement(int p) {
    static const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth,
                                            QTabBar::RoundedWest, QTabBar::RoundedEast};
    // Clamped to 0 to 3 so the shape table is always indexed in range; 7 becomes 3, the right
    // side.
    placement = std::clamp(p, 0, 3);
    bar->setShape(shapes[placement]);
    relayout();
}

void VELTabStrip::relayout() {
    const QSize s = bar->sizeHint();
    // The bar takes its size hint along the chosen edge and the client fills the rest. For
    // example, with height 150, a bar hint 24 high and placement 0, the bar spans y 0 to 24 and
    // the client starts at 24 with height 126.
    switch (placement) {
        case 1:
            bar->setGeometry(0, height() - s.height(), width(), s.height());
            client->setGeometry(0, 0, width(), height() - s.height());
            break;
        case 2:
            bar->setGeometry(0, 0, s.width(), height());
            client->setGeometry(s.width(), 0, width() - s.width(), height());
            break;
        case 3:
            bar->setGeometry(width() - s.width(), 0, s.width(), height());
            client->setGeometry(0, 0, width() - s.width(), height());
            break;
        default:
            bar->setGeometry(0, 0, width(), s.height());
            client->setGeometry(0, s.height(), width(), height() - s.height());
            break;
    }
}

void VELTabStrip::resizeEvent(QResizeEvent*) {
    relayout();
}

// ---------------------------------------------------------------- words

namespace {

std::optional<QString> progressGet(QProgressBar* p, const QString& w) {
    if (w == QStringLiteral("最大値") || w == QStringLiteral("最高値"))
        return QString::number(p->maximum());
    if (w == QStringLiteral("最小値") || w == QStringLiteral("最低値"))
        return QString::number(p->minimum());
    if (w == QStringLiteral("数字")) return QString::number(p->value());
    // Reads 1 when vertical and 0 when horizontal.
    if (w == QStringLiteral("方向")) return QString::number(p->orientation() == Qt::Vertical);
    if (w == QStringLiteral("見た目") || w == QStringLiteral("スタイル"))
        return QString::number(p->property("velSmooth").toInt());
    return std::nullopt;
}

bool progressSet(QProgressBar* p, const QString& w, const QString& value, double n) {
    const int v = toInt32(n);
    if (w == QStringLiteral("最大値") || w == QStringLiteral("最高値")) {
        p->setMaximum(v);
    } else if (w == QStringLiteral("最小値") || w == QStringLiteral("最低値")) {
        p->setMinimum(v);
    } else if (w == QStringLiteral("数字")) {
        // A value out of range is skipped.
        if (v >= p->minimum() && v <= p->maximum()) p->setValue(v);
    } else if (w == QStringLiteral("方向")) {
        // Takes the word 水平 or 垂直, or a number; only 1 means vertical.
        const int d = value == QStringLiteral("水平") ? 0 : value == QStringLiteral("垂直") ? 1 : v;
        p->setOrientation(d == 1 ? Qt::Vertical : Qt::Horizontal);
    } else if (w == QStringLiteral("見た目") || w == QStringLiteral("スタイル")) {
        // 枠 gives 0 and 棒 gives 1. Style 1 removes the chunk margin through a style sheet; any
        // other value clears the sheet.
        const int s = value == QStringLiteral("枠") ? 0 : value == QStringLiteral("棒") ? 1 : v;
        p->setProperty("velSmooth", s);
        p->setStyleSheet(s == 1 ? QStringLiteral("QProgressBar::chunk { margin: 0px; }")
                                : QString());
    } else {
        return false;
    }
    return true;
}

std::optional<QString> sliderGet(QSlider* s, const QString& w) {
    // 最大幅 and 最小幅 are the slider's page step and single step.
    if (w == QStringLiteral("最大幅")) return QString::number(s->pageStep());
    if (w == QStringLiteral("最小幅")) return QString::number(s->singleStep());
    if (w == QStringLiteral("最大値") || w == QStringLiteral("最高値"))
        return QString::number(s->maximum());
    if (w == QStringLiteral("最小値") || w == QStringLiteral("最低値"))
        return QString::number(s->minimum());
    if (w == QStringLiteral("数字")) return QString::number(s->value());
    if (w == QStringLiteral("目盛間隔")) return QString::number(s->tickInterval());
    return std::nullopt;
}

bool sliderSet(QSlider* s, const QString& w, double n) {
    // Rounded here with roundHalfEven, while the bar and panel setters use toInt32.
    const int v = static_cast<int>(roundHalfEven(n));
    if (w == QStringLiteral("最大幅")) {
        s->setPageStep(v);
    } else if (w == QStringLiteral("最小幅")) {
        s->setSingleStep(v);
    } else if (w == QStringLiteral("最大値") || w == QStringLiteral("最高値")) {
        s->setMaximum(v);
    } else if (w == QStringLiteral("最小値") || w == QStringLiteral("最低値")) {
        s->setMinimum(v);
    } else if (w == QStringLiteral("数字")) {
        // Out of range is a failure the dispatcher reports; nothing changes.
        if (v < s->minimum() || v > s->maximum()) return false;
        s->setValue(v);
    } else if (w == QStringLiteral("目盛間隔")) {
        s->setTickInterval(v);
    } else if (w == QStringLiteral("目盛位置")) {
        static const QSlider::TickPosition ticks[] = {QSlider::TicksBelow, QSlider::TicksAbove,
                                                      QSlider::TicksBothSides, QSlider::NoTicks};
        // Clamped to 0 to 3: 0 below, 1 above, 2 both sides, 3 none.
        s->setTickPosition(ticks[std::clamp(v, 0, 3)]);
    } else {
        return false;
    }
    return true;
}

std::optional<QString> panelGet(VELStatusBar::Panel& p, const QString& w) {
    if (w == QStringLiteral("内容")) return p.label->text();
    if (w == QStringLiteral("種類")) return QString::number(p.style);
    // Reads the laid-out label width, which for spring and text-fitted panels differs from the
    // stored width.
    if (w == QStringLiteral("幅")) return QString::number(p.label->width());
    if (w == QStringLiteral("最小幅")) return QString::number(p.minWidth);
    if (w == QStringLiteral("立体表示")) return QString::number(p.bevel);
    if (w == QStringLiteral("自動調整")) return sizingWords().value(p.autoSize);
    if (w == QStringLiteral("場所")) return panelPlaceWords().value(p.alignment);
    return std::nullopt;
}

bool panelSet(VELStatusBar* bar, VELStatusBar::Panel& p, const QString& w, const QString& value,
              double n) {
    const int v = toInt32(n);
    if (w == QStringLiteral("内容")) {
        p.label->setText(value);
    } else if (w == QStringLiteral("種類")) {
        bar->setStyleOf(p, v);
    } else if (w == QStringLiteral("幅")) {
        p.width = std::max(0, v);
    } else if (w == QStringLiteral("最小幅")) {
        p.minWidth = std::max(0, v);
    } else if (w == QStringLiteral("立体表示")) {
        p.bevel = v;
        // 0 removes the frame, 2 raises it, and any other value gives a sunken panel.
        p.label->setFrameShadow(v == 2 ? QFrame::Raised : QFrame::Sunken);
        p.label->setFrameShape(v == 0 ? QFrame::NoFrame : QFrame::Panel);
    } else if (w == QStringLiteral("自動調整")) {
        p.autoSize = std::clamp(wordOrNumber(sizingWords(), value, n), 0, 2);
    } else if (w == QStringLiteral("場所")) {
        p.alignment = std::clamp(wordOrNumber(panelPlaceWords(), value, n), 0, 2);
    } else {
        return false;
    }
    // Every accepted change lays the whole bar out again, so widths and springs follow at once.
    bar->relayout();
    return true;
}

}  // namespace

std::optional<QString> BarProperties::get(QObject* o, const QString& word) {
    // A tab strip's 配置 skips the common word, which would otherwise answer with the docking
    // alignment.
    const bool ownPlace = qobject_cast<VELTabStrip*>(o) && word == QStringLiteral("配置");
    if (!ownPlace)
        if (auto v = m.commonGet(o, word)) return v;
    QString rest;
    // Parsed before the kind checks, though only status bars and tab strips use the number.
    const int n = numberedWord(e, word, &rest);
    if (auto* p = qobject_cast<QProgressBar*>(o)) return progressGet(p, word);
    if (auto* s = qobject_cast<QSlider*>(o)) return sliderGet(s, word);
    if (auto* bar = qobject_cast<VELStatusBar*>(o)) {
        // Panel words need a number; without one the result is nullopt.
        VELStatusBar::Panel* p = n ? bar->panel(n) : nullptr;
        return p ? panelGet(*p, rest) : std::nullopt;
    }
    auto* tabs = qobject_cast<VELTabStrip*>(o);
    if (!tabs) return std::nullopt;
    if (n) {
        // Tab numbers are 1-based, and a number out of range gives nullopt.
        if (n < 1 || n > tabs->bar->count()) return std::nullopt;
        if (rest == QStringLiteral("名前") || rest == QStringLiteral("内容"))
            return tabs->bar->tabText(n - 1);
        if (rest == QStringLiteral("ヒント")) return tabs->bar->tabToolTip(n - 1);
        if (rest == QStringLiteral("情報")) return tabs->bar->tabData(n - 1).toString();
        if (rest == QStringLiteral("選択")) return truth(tabs->bar->currentIndex() == n - 1);
        return std::nullopt;
    }
    // Both the default word and 選択 read the current tab's text, which is empty when there are no
    // tabs.
    if (word == QStringLiteral("選択") || word == QStringLiteral("選択内容") || word.isEmpty())
        return tabs->bar->tabText(tabs->bar->currentIndex());
    if (word == QStringLiteral("配置")) return tabPlaceWords().value(tabs->placement);
    if (word == QStringLiteral("見た目") || word == QStringLiteral("スタイル"))
        return tabStyleWords().value(tabs->style);
    // The inner area is the client frame moved into the parent's coordinates. For example, a strip
    // at (10,20) with its client at (0,24) reads 中の縦 44 and 中の横 10.
    const QRect inner = tabs->client->geometry().translated(tabs->pos());
    if (word == QStringLiteral("中の縦")) return QString::number(inner.top());
    if (word == QStringLiteral("中の横")) return QString::number(inner.left());
    if (word == QStringLiteral("中の高さ")) return QString::number(inner.height());
    if (word == QStringLiteral("中の幅")) return QString::number(inner.width());
    if (word == QStringLiteral("区切り線")) return truth(tabs->separators);
    return std::nullopt;
}

bool BarProperties::set(QObject* o, const QString& word, const QString& raw, const QString& value,
                        double number) {
    auto* tabs = qobject_cast<VELTabStrip*>(o);
    // A tab strip's "配置" is its own placement, not the common alignment.
    const bool own = tabs && word == QStringLiteral("配置");
    // Common words come first, so a word handled there never reaches the kind words below.
    if (!own && m.commonSet(o, word, raw, value, number)) return true;
    QString rest;
    const int n = numberedWord(e, word, &rest);
    if (auto* p = qobject_cast<QProgressBar*>(o)) return progressSet(p, word, value, number);
    if (auto* s = qobject_cast<QSlider*>(o)) return sliderSet(s, word, number);
    if (auto* bar = qobject_cast<VELStatusBar*>(o)) {
        VELStatusBar::Panel* p = n ? bar->panel(n) : nullptr;
        // Status bar words without a panel number fail.
        return p && panelSet(bar, *p, rest, value, number);
    }
    if (!tabs) return false;
    if (n) {
        if (n < 1 || n > tabs->bar->count()) return false;
        if (rest == QStringLiteral("名前") || rest == QStringLiteral("内容"))
            tabs->bar->setTabText(n - 1, value);
        else if (rest == QStringLiteral("ヒント"))
            tabs->bar->setTabToolTip(n - 1, value);
        else if (rest == QStringLiteral("情報"))
            tabs->bar->setTabData(n - 1, value);
        else if (rest == QStringLiteral("選択")) {
            // Only a non-zero value selects the tab; 0 leaves the selection unchanged.
            if (number != 0) tabs->bar->setCurrentIndex(n - 1);
        } else {
            return false;
        }
        return true;
    }
    // Setting 選択内容, like 選択, takes a 1-based tab number, although reading it gives text.
    // Out-of-range numbers fail and change nothing.
    if (word == QStringLiteral("選択") || word == QStringLiteral("選択内容")) {
        const int t = toInt32(number);
        if (t < 1 || t > tabs->bar->count()) return false;
        tabs->bar->setCurrentIndex(t - 1);
    } else if (own) {
        // setPlacement clamps, so unknown words and numbers end up in 0 to 3.
        tabs->setPlacement(wordOrNumber(tabPlaceWords(), value, number));
    } else if (word == QStringLiteral("見た目") || word == QStringLiteral("スタイル")) {
        tabs->style = std::clamp(wordOrNumber(tabStyleWords(), value, number), 0, 2);
        tabs->bar->setDocumentMode(tabs->style == 2);
        tabs->bar->setDrawBase(tabs->style == 0);
    } else if (word == QStringLiteral("区切り線")) {
        // separators is only stored here, to be read back through 区切り線.
        tabs->separators = number != 0;
    } else {
        return false;
    }
    return true;
}

bool BarProperties::canSet(QObject* o, const QString& word) const {
    // Each list must stay in step with the words its setter above accepts; common words are not
    // listed.
    static const QStringList progress = {QStringLiteral("最大値"), QStringLiteral("最高値"),
                                         QStringLiteral("最小値"), QStringLiteral("最低値"),
                                         QStringLiteral("数字"),   QStringLiteral("方向"),
                                         QStringLiteral("見た目"), QStringLiteral("スタイル")};
    static const QStringList slider = {
        QStringLiteral("最大幅"), QStringLiteral("最小幅"),   QStringLiteral("最大値"),
        QStringLiteral("最高値"), QStringLiteral("最小値"),   QStringLiteral("最低値"),
        QStringLiteral("数字"),   QStringLiteral("目盛間隔"), QStringLiteral("目盛位置")};
    static const QStringList panel = {QStringLiteral("内容"),     QStringLiteral("種類"),
                                      QStringLiteral("幅"),       QStringLiteral("最小幅"),
                                      QStringLiteral("立体表示"), QStringLiteral("自動調整"),
                                      QStringLiteral("場所")};
    static const QStringList tabs = {QStringLiteral("選択"),     QStringLiteral("選択内容"),
                                     QStringLiteral("配置"),     QStringLiteral("見た目"),
                                     QStringLiteral("スタイル"), QStringLiteral("区切り線")};
    static const QStringList tab = {QStringLiteral("名前"), QStringLiteral("内容"),
                                    QStringLiteral("ヒント"), QStringLiteral("情報"),
                                    QStringLiteral("選択")};
    if (qobject_cast<QProgressBar*>(o)) return progress.contains(word);
    if (qobject_cast<QSlider*>(o)) return slider.contains(word);
    // Status bars accept only numbered panel words, while tab strips take numbered tab words or
    // plain strip words.
    const int at = static_cast<int>(word.indexOf(QStringLiteral("番目の")));
    const QString rest = at > 0 ? word.mid(at + 3) : QString();
    if (qobject_cast<VELStatusBar*>(o)) return at > 0 && panel.contains(rest);
    // Any object that is not a progress bar, slider or status bar is checked against the tab
    // lists.
    return at > 0 ? tab.contains(rest) : tabs.contains(word);
}

}  // namespace vel
