// The tray icon: adding and removing it, its words, and the mouse on it,
// which reaches the window's procedures in the form scripts test for: the
// window's mouse-move event with the button message number as "マウスの横".
#include "objects/tray.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "core/engine.h"
#include "core/textops.h"
#include "graphics/module_icons.h"
#include "objects/objects.h"

namespace vel {

namespace {

// The system's mouse messages: button down, up and double click.
constexpr int kLeftDown = 513, kLeftUp = 514, kLeftDouble = 515;
constexpr int kRightDown = 516, kRightUp = 517, kMiddleDown = 519, kMiddleUp = 520;
constexpr int kTipLength = 64;

QIcon ownIcon() {
    QIcon icon(QStringLiteral(":/velmora-icons/velmora-16.png"));
    icon.addFile(QStringLiteral(":/velmora-icons/velmora-32.png"));
    return icon;
}

}  // namespace

TrayIcon::TrayIcon(ObjectModel& model) : model_(model) {}

TrayIcon::~TrayIcon() = default;

QSystemTrayIcon* TrayIcon::icon() {
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        connect(icon_.get(), &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    }
    return icon_.get();
}

void TrayIcon::add() {
    VELWindow* w = model_.currentWin.data();
    if (!w) return;
    window_ = w;
    file_.clear();
    image_ = w->windowIcon().isNull() ? ownIcon() : w->windowIcon();
    tip_ = w->windowTitle().left(kTipLength);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // A notice, not an error: the script goes on and its words still work.
        if (!noticed_)
            model_.engine.ui().errorBox(
                QStringLiteral("タスクトレイが見つからないため、アイコンを表示できません。"),
                model_.engine.programTitle, kStyleInfo);
        noticed_ = true;
        return;
    }
    refresh();
    icon()->show();
}

void TrayIcon::remove() {
    if (icon_) icon_->hide();
}

void TrayIcon::refresh() {
    QSystemTrayIcon* tray = icon();
    tray->setIcon(image_.isNull() ? ownIcon() : image_);
    tray->setToolTip(tip_);
}

// The 16 × 16 icon at `index` of a file: icon groups of programs and
// libraries, icon files, or any picture; false (reported) when none loads.
bool TrayIcon::loadIcon(const QString& file, int index) {
    Engine& e = model_.engine;
    const QString path = normalisePath(file);
    if (!QFileInfo::exists(path)) {
        e.reportError(201, kStyleError, path);
        return false;
    }
    const QString ext = path.right(4).toLower();
    QImage image;
    if (ext == QStringLiteral(".exe") || ext == QStringLiteral(".dll")) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) image = graphics::moduleIcon(f.readAll(), index, 16);
    } else if (ext == QStringLiteral(".ico")) {
        if (index == 0) image = graphics::iconFileImage(path, 16);
    } else if (index == 0) {
        image = QImageReader(path).read();
        if (!image.isNull())
            image = image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull()) {
        e.reportError(999, kStyleWarning);
        return false;
    }
    image_ = QIcon(QPixmap::fromImage(image));
    return true;
}

QString TrayIcon::property(bool get, const QString& word, const QString& raw) {
    Engine& e = model_.engine;
    const bool isIcon = word == QStringLiteral("アイコン");
    if (!isIcon && word != QStringLiteral("説明")) {
        e.reportError(102, kStyleInfo, word);
        return QString();
    }
    if (get) return isIcon ? file_ : tip_.section(QChar(0), 0, 0);
    const QString value = e.evaluateValue(raw);
    if (isIcon) {
        const QStringList parts = e.splitArguments(value, false);
        const QString file = trimBlanks(parts.value(0));
        const int index = static_cast<int>(e.evaluateNumber(parts.value(1)));
        if (!loadIcon(file, index)) return QString();
        file_ = file;
    } else {
        tip_ = value.left(kTipLength);
    }
    if (shown()) refresh();
    return QString();
}

// ---------------------------------------------------------------- the mouse

void TrayIcon::mouseMessage(VELWindow* w, int message) {
    model_.mouseX = message;
    model_.mouseY = 0;
    w->WindowEvent(QStringLiteral("でマウスが動く"));
}

// Each action gives the button's down and up messages, as the system sends
// them. After a button goes up the window comes to the front and its click
// or right-button events run.
void TrayIcon::activated(QSystemTrayIcon::ActivationReason reason) {
    QPointer<VELWindow> w = window_;
    if (!w) return;
    int down = kLeftDown, up = kLeftUp;
    switch (reason) {
        case QSystemTrayIcon::Context:
            down = kRightDown, up = kRightUp;
            break;
        case QSystemTrayIcon::DoubleClick:
            down = kLeftDouble;
            break;
        case QSystemTrayIcon::MiddleClick:
            down = kMiddleDown, up = kMiddleUp;
            break;
        default:
            break;
    }
    mouseMessage(w, down);
    if (!w) return;
    mouseMessage(w, up);
    if (!w || (up != kLeftUp && up != kRightUp)) return;
    w->raise();
    w->activateWindow();
    model_.currentWin = w.data();
    const bool left = up == kLeftUp;
    model_.lastMouseButton = QString::fromLatin1(left ? "1" : "2");
    w->WindowEvent(left ? QStringLiteral("をクリック") : QStringLiteral("を右クリック"));
    if (w)
        w->WindowEvent(left ? QStringLiteral("を左クリック")
                            : QStringLiteral("でマウスのボタンを上げる"));
}

}  // namespace vel
