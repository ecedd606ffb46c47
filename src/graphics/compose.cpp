// Pictures composed from other pictures: transparent layering, copying
// regions (also from the screen and the clipboard) and clearing.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

#include "graphics/drawing_state.h"
#include "graphics/graphics.h"
#include "objects/adding.h"

namespace vel {

using namespace graphics;

namespace {

// Looks up the object by its trimmed name and returns null when there is none; only when report is
// true does a missing name also raise error 104 with that name.
QWidget* widgetNamed(Engine& e, const QString& name, bool report) {
    auto* w = qobject_cast<QWidget*>(e.objects().findObject(trimBlanks(name)));
    if (!w && report) e.reportError(104, kStyleInfo, trimBlanks(name));
    return w;
}

// A picture whose pixels of its top-left colour are left out.
QImage keyedOut(const QImage& picture) {
    // Converting to 32-bit ARGB lets each pixel be read and written as one QRgb word through
    // scanLine; a null picture stays null and returns before pixel(0,0) is read.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) return out;
    // Alpha is masked off on both sides, so a pixel with the key's RGB is removed whatever its
    // alpha; for example top-left 0xFF102030 gives key 0x102030, and 0x80102030 is cleared to 0,
    // fully transparent.
    const QRgb key = out.pixel(0, 0) & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
    return out;
}

// Paints onto any object that shows a picture: the drawing of a window or
// picture object, or the picture of an image control.
void paintInto(Engine& e, QWidget* w, const std::function<void(QPainter&)>& fn) {
    // Image controls are painted by copying their pixmap into an image, painting on the copy and
    // putting it back; a label with no picture gets a transparent image of its current size, so
    // the first layer has somewhere to land.
    if (auto* label = qobject_cast<QLabel*>(w)) {
        QImage img = pictureOf(label).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (img.isNull()) {
            img = QImage(label->size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
        }
        QPainter p(&img);
        fn(p);
        p.end();
        // False keeps the label at its size whatever the size of the composed picture.
        setPictureOf(label, img, false);
        return;
    }
    // Every other widget is drawn on through its canvas; the canvas argument is not needed here.
    paintOn(e, w, [&](QPainter& p, Canvas&) { fn(p); });
}

// «絵１と絵２と絵３＝１０，１０を透過処理で絵４»: the base, then each layer
// without the pixels of its top-left colour.
void transparentCompose(Engine& e) {
    // The で destination is taken out first, so objectOperand holds only the と list; with fewer
    // than two names nothing is drawn and nothing is reported.
    const QString destName = e.extractParticleOperand(QStringLiteral("で"));
    const QStringList items = e.objectOperand.split(u'と');
    if (items.size() < 2) return;
    // A missing object does not stop the statement: the other layers are still drawn and a single
    // warning is reported at the end; a missing destination is not reported on its own, only
    // through that warning.
    bool failed = false;
    QWidget* dest = widgetNamed(e, destName, false);
    if (!dest) failed = true;
    QWidget* base = widgetNamed(e, items[0], true);
    if (!base) failed = true;
    // The base is drawn at 0,0 as it is, without keying; it is skipped when it is the destination
    // itself, whose picture is already there.
    if (base && dest && base != dest) {
        const QImage picture = pictureOf(base);
        paintInto(e, dest, [&](QPainter& p) { p.drawImage(0, 0, picture); });
    }
    for (int i = 1; i < items.size(); ++i) {
        QString name = items[i];
        QPointF at;
        // «絵２＝１０，１０» splits at the full-width ＝ into a name and a position; a pair that cannot be
        // read gives 0,0, as does a layer written without ＝.
        if (const int eq = name.indexOf(u'＝'); eq >= 0) {
            at = readPair(e, name.mid(eq + 1)).value_or(QPointF());
            name = name.left(eq);
        }
        QWidget* layer = widgetNamed(e, name, true);
        if (!layer || !dest) {
            failed = true;
            continue;
        }
        // Each layer is keyed by its own top-left colour, and its picture is read afresh, so a
        // layer that is the destination shows what has been composed so far.
        const QImage picture = keyedOut(pictureOf(layer));
        paintInto(e, dest, [&](QPainter& p) { p.drawImage(at, picture); });
    }
    if (failed) e.reportError(999, kStyleWarning);
}

// A region written after "の": X,Y and optionally "から" W,H.
struct Region {
    // object is the name before の; hasRegion is set when の was found and hasSize when から followed;
    // rect holds the corner and, only with hasSize, the size.
    QString object;
    bool hasRegion = false, hasSize = false;
    QRectF rect;
};

// The source takes the first の and the destination the last top-level one; the slicing treats the
// found positions as one-based: in «絵１の０，０» the position 3 gives the name «絵１» and the corner
// «０，０», and 0 means no の.
Region readRegion(Engine& e, const QString& text, bool firstNo) {
    Region r;
    const int no = firstNo ? findFirstOutside(text, QStringLiteral("の"))
                           : findLastTopLevel(text, QStringLiteral("の"));
    if (no <= 0) {
        r.object = trimBlanks(text);
        return r;
    }
    r.object = trimBlanks(text.left(no - 1));
    const QString rest = text.mid(no);
    r.hasRegion = true;
    const int from = findFirstOutside(rest, QStringLiteral("から"));
    // Without から the whole rest after の is the corner.
    const QString corner = from > 0 ? rest.left(from - 1) : rest;
    const QPointF at = readPair(e, corner).value_or(QPointF());
    r.rect = QRectF(at, QSizeF());
    if (from > 0) {
        r.hasSize = true;
        const QPointF size = readPair(e, rest.mid(from + 1)).value_or(QPointF());
        r.rect.setSize(QSizeF(size.x(), size.y()));
    }
    return r;
}

// The whole screen, or the active window as the screen shows it.
QImage grabScreen(QWidget* window) {
    // With no window the primary screen is grabbed whole; with one, the screen it is on.
    QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return QImage();
    if (!window) return screen->grabWindow(0).toImage();
    // The frame geometry takes in the title bar and borders, so the shot shows the window as it
    // looks on screen.
    QImage img = screen
                     ->grabWindow(0, window->frameGeometry().x(), window->frameGeometry().y(),
                                  window->frameGeometry().width(), window->frameGeometry().height())
                     .toImage();
    // Without a real screen (offscreen platform) the window draws itself.
    if (img.isNull() || img.size() != window->frameGeometry().size())
        img = window->grab().toImage();
    return img;
}

// «絵１の０，０から５０，５０を絵２の１０，１０へ画像コピー»
void pictureCopy(Engine& e) {
    const Region src = readRegion(e, e.objectOperand, true);
    const Region dst = readRegion(e, e.targetOperand, false);
    // The clipboard counts as a destination only when written without a region.
    const bool toClipboard = !dst.hasRegion && dst.object == QStringLiteral("クリップボード");
    QWidget* dest = toClipboard ? nullptr : widgetNamed(e, dst.object, true);
    // Screen, active window and clipboard are sources only without a region; with one they fall
    // through and are looked up as object names.
    if (!src.hasRegion) {
        const bool active = src.object == QStringLiteral("アクティブウィンドウ");
        if (active || src.object == QStringLiteral("画面")) {
            const QImage shot = grabScreen(active ? QApplication::activeWindow() : nullptr);
            if (!dest || shot.isNull()) return;
            // A picture object is resized to the shot; windows and image controls keep their size.
            if (!dest->isWindow() && !qobject_cast<QLabel*>(dest)) dest->resize(shot.size());
            paintInto(e, dest, [&](QPainter& p) { p.drawImage(0, 0, shot); });
            return;
        }
        if (src.object == QStringLiteral("クリップボード")) {
            const QImage clip = QGuiApplication::clipboard()->image();
            if (dest && !clip.isNull()) setPictureOf(dest, clip, true);
            return;
        }
    }
    QWidget* source = widgetNamed(e, src.object, true);
    if (!source) return;
    const QImage picture = pictureOf(source);
    // Without a region the whole source picture is copied.
    QRectF from(QPointF(), QSizeF(picture.size()));
    if (src.hasRegion) {
        from = src.rect;
        // A corner without a size takes the rest of the picture from there.
        if (!src.hasSize) from.setBottomRight(QPointF(picture.width(), picture.height()));
    }
    // A region of zero or negative size, or one lying wholly outside the picture, is refused; one
    // that only partly overlaps it is copied.
    if (from.width() <= 0 || from.height() <= 0 ||
        !from.intersects(QRectF(QPointF(), QSizeF(picture.size())))) {
        e.reportError(QStringLiteral("数値が正しくありません"), kStyleInfo);
        return;
    }
    const QImage part = picture.copy(from.toRect());
    if (toClipboard) {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setImage(part);
        return;
    }
    if (!dest) return;
    QRectF to(QPointF(), from.size());
    // Without a region the part lands at 0,0 in its own size; with only a corner it lands there in
    // its own size; with a corner and a size it is scaled into that box, so a 50×50 part sent to
    // «０，０から１００，１００» is doubled.
    if (dst.hasRegion) to = dst.hasSize ? dst.rect : QRectF(dst.rect.topLeft(), from.size());
    if (to.width() <= 0 || to.height() <= 0) {
        e.reportError(QStringLiteral("数値が正しくありません"), kStyleInfo);
        return;
    }
    paintInto(e, dest, [&](QPainter& p) { p.drawImage(to, part); });
}

// Erases a window's or picture object's picture and drawing.
void eraseDrawing(QWidget* w) {
    // The line width goes back to 1 together with the image, so the next drawing starts with a
    // thin pen.
    Canvas* c = Canvas::of(w);
    c->erase();
    c->lineWidth = 1;
    w->update();
}

// «クリア», «リスト１をクリア», «乱数をクリア», «エラーをクリア»
void clear(Engine& e) {
    const QString what = trimBlanks(e.objectOperand);
    if (what.isEmpty()) {
        // With no object the drawing target is cleared; the events run so the erased window shows,
        // then pen and turtle go to the centre, the height being that of the client area.
        QWidget* w = target(e);
        if (!w) {
            failStatement(e, e.verb);
            return;
        }
        eraseDrawing(w);
        e.processEvents();
        setPosition(e, QPointF(w->width() / 2.0, Canvas::clientSize(w).height() / 2.0));
        return;
    }
    if (what == QStringLiteral("乱数")) {
        // The random generator is reseeded from the current time in milliseconds.
        e.random.seed(static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()));
        return;
    }
    if (what == QStringLiteral("エラー")) {
        e.lastErrorMessage.clear();
        e.errorNumber = 0;
        return;
    }
    // Any other word is looked up as an object; an unknown name reports error 104, and an object
    // with nothing to clear fails the statement.
    QObject* o = e.objects().findObject(what);
    if (!o) {
        e.reportError(104, kStyleInfo, what);
        return;
    }
    if (!clearObject(e, o)) failStatement(e, what);
}

// The statement numbers tie each handler to its statement in the handler tables.
const StatementEntry kStatements[] = {
    {600, transparentCompose},
    {601, pictureCopy},
    {603, clear},
};

}  // namespace

bool clearObject(Engine& e, QObject* o) {
    // Controls made at run time by the object model are cleared by it first; the widget types
    // below are tried only when it does not clear the object.
    if (ObjectModel* m = ObjectModel::of(e); m && clearRunTimeControl(*m, o)) return true;
    if (auto* v = qobject_cast<QTreeWidget*>(o)) {
        v->clear();
    } else if (auto* v = qobject_cast<QTableWidget*>(o)) {
        // Only the cells are emptied; rows, columns and headers stay.
        v->clearContents();
    } else if (auto* v = qobject_cast<QListWidget*>(o)) {
        v->clear();
    } else if (auto* v = qobject_cast<QComboBox*>(o)) {
        v->clear();
    } else if (auto* v = qobject_cast<QToolBar*>(o)) {
        v->clear();
    } else if (auto* v = qobject_cast<QTabWidget*>(o)) {
        v->clear();
    } else if (auto* v = qobject_cast<QTabBar*>(o)) {
        while (v->count() > 0) v->removeTab(0);
    } else if (auto* v = qobject_cast<QStatusBar*>(o)) {
        // The panels are taken off the status bar before its message is cleared.
        for (QWidget* panel : v->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            v->removeWidget(panel);
        v->clearMessage();
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        // Windows and picture objects are plain widgets; other controls have
        // nothing to clear.
        const QMetaObject* base = w->metaObject()->superClass();
        // Only windows and widgets whose class is QWidget itself or derives from it directly are
        // drawing surfaces; any deeper subclass returns false and is left untouched.
        if (!w->isWindow() && base != &QWidget::staticMetaObject &&
            w->metaObject() != &QWidget::staticMetaObject)
            return false;
        eraseDrawing(w);
    } else {
        return false;
    }
    return true;
}

// Adds this file's statements to the engine's handler tables.
void registerComposeHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
