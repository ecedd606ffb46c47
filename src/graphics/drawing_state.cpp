// The drawing state of an engine, its target and the helpers the drawing,
// picture and turtle statements share.
#include "graphics/drawing_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <memory>

#include "graphics/graphics.h"
#include "graphics/turtle.h"

namespace vel::graphics {

// Called through the reset hook that state() sets up: it restores the drawing colour and the
// turtle's heading, pen and shape mode, deletes the turtles made here and drops the canvases; the
// JPEG options and turtles named by the object layer are not deleted.
void GraphicsState::resetForRun() {
    drawingColour = 0;
    heading = 90;
    penUp = true;
    shapeMode = true;
    for (const QPointer<QWidget>& t : ownTurtles) delete t.data();
    ownTurtles.clear();
    turtle = nullptr;
    ownTurtle = false;
    branchStack = {};
    for (const QPointer<Canvas>& c : canvases) {
        if (!c) continue;
        QWidget* w = c->widget();
        // The widget is taken before its canvas is deleted, so it can still be repainted without
        // the drawing.
        delete c.data();
        if (w) w->update();
    }
    canvases.clear();
}

// The state lives in the engine's reset hook, so it goes when the engine goes;
// the table only remembers where to find it.
GraphicsState& state(Engine& e) {
    // The table holds weak pointers, while the shared pointer captured by the reset hook keeps the
    // state alive; when lock fails, on first use or once that state is gone, a new state is made
    // and hooked.
    static QHash<const Engine*, std::weak_ptr<GraphicsState>> states;
    if (std::shared_ptr<GraphicsState> s = states.value(&e).lock()) return *s;
    auto s = std::make_shared<GraphicsState>();
    states.insert(&e, s);
    e.onReset([s](Engine&) { s->resetForRun(); });
    return *s;
}

QWidget* target(Engine& e) {
    return qobject_cast<QWidget*>(e.objects().drawingTarget());
}

// The canvas is recorded so that the next run's reset erases it; asking again does not add it
// twice.
Canvas* targetCanvas(Engine& e) {
    QWidget* w = target(e);
    if (!w) return nullptr;
    Canvas* c = Canvas::of(w);
    GraphicsState& s = state(e);
    if (!s.canvases.contains(c)) s.canvases.append(c);
    return c;
}

// The painter is ended before changed(), so the image is complete when the canvas shows it; a null
// widget draws nothing.
void paintOn(Engine& e, QWidget* widget, const std::function<void(QPainter&, Canvas&)>& fn) {
    if (!widget) return;
    Canvas* c = Canvas::of(widget);
    GraphicsState& s = state(e);
    if (!s.canvases.contains(c)) s.canvases.append(c);
    QPainter p(&c->image());
    fn(p, *c);
    p.end();
    c->changed();
}

// A non-negative number packs red in the low byte, then green, then blue: 255 + 256 × 128 gives
// red 255, green 128, blue 0. A negative one picks a palette role by its low byte, and unlisted
// indices give the window colour.
QColor toQColor(qint32 colour) {
    if (colour < 0) {
        // System colours carry the platform's colour index in their low byte.
        const QPalette pal = QApplication::palette();
        switch (colour & 0xFF) {
            case 1:
                return pal.color(QPalette::Dark);
            case 2:
            case 13:
                return pal.color(QPalette::Highlight);
            case 3:
                return pal.color(QPalette::Inactive, QPalette::Highlight);
            case 5:
                return pal.color(QPalette::Base);
            case 8:
                return pal.color(QPalette::WindowText);
            case 15:
                return pal.color(QPalette::Button);
            case 24:
                return pal.color(QPalette::ToolTipBase);
            default:
                return pal.color(QPalette::Window);
        }
    }
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The inverse of toQColor for colours from 0 to 255 per channel; alpha is dropped.
qint32 fromQColor(const QColor& c) {
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

QPen drawingPen(Engine& e, const Canvas& canvas) {
    QPen pen(toQColor(state(e).drawingColour));
    // A line width of 0 or less still draws one pixel wide.
    pen.setWidth(std::max(1, canvas.lineWidth));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// An empty text or a single value gives no pair; parts after the second are ignored.
std::optional<QPointF> readPair(Engine& e, const QString& text) {
    if (trimBlanks(text).isEmpty()) return std::nullopt;
    const QStringList parts = e.splitArguments(text, true);
    if (parts.size() < 2) return std::nullopt;
    return QPointF(toNumber(parts[0]), toNumber(parts[1]));
}

// Image controls and buttons show their own pixmap or icon first; without one, the drawn image of
// the widget's canvas is used, and a canvas is made if the widget has none yet.
QImage pictureOf(QWidget* widget) {
    if (!widget) return QImage();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QPixmap pm = label->pixmap();
        if (!pm.isNull()) return pm.toImage();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (!button->icon().isNull()) return button->icon().pixmap(button->iconSize()).toImage();
    }
    if (Canvas* c = Canvas::existing(widget)) return c->look();
    return Canvas::of(widget)->look();
}

// Image controls and buttons take the picture directly; any other widget gets it as its canvas
// picture, and only a widget that is not a window is resized.
void setPictureOf(QWidget* widget, const QImage& picture, bool resize) {
    if (!widget) return;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setPixmap(QPixmap::fromImage(picture));
        if (resize) label->resize(picture.size());
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setIcon(QIcon(QPixmap::fromImage(picture)));
        button->setIconSize(picture.size());
        return;
    }
    if (resize && !widget->isWindow()) widget->resize(picture.size());
    Canvas::of(widget)->setPicture(picture);
}

// The turtle's parent's client top is added to the vertical position, so a pen point in client
// coordinates lands on the same spot in widget coordinates.
void centreTurtleOn(Engine& e, QPointF at) {
    QWidget* t = TurtleImage(e);
    if (!t) return;
    t->move(static_cast<int>(std::lround(at.x() - t->width() / 2.0)),
            static_cast<int>(std::lround(at.y() - t->height() / 2.0)) +
                Canvas::clientTop(t->parentWidget()));
}

void setPosition(Engine& e, QPointF at) {
    QWidget* w = target(e);
    if (!w) return;
    // Not null here, since a target widget always gets a canvas.
    targetCanvas(e)->pen = at;
    // On a picture object only the pen moves; the turtle follows at its next walk.
    if (w->isWindow()) centreTurtleOn(e, at);
    e.processEvents();
}

void failStatement(Engine& e, const QString& detail) {
    e.reportError(999, kStyleWarning, detail);
}

}  // namespace vel::graphics

namespace vel {

using namespace graphics;

QWidget* DrawingTarget(Engine& e) {
    return target(e);
}

qint32 DrawingColour(Engine& e) {
    return state(e).drawingColour;
}

// Our own turtle on a widget: the first element of its turtle array when
// the object layer names none, hidden until «出て», centred on the pen.
QWidget* ownTurtleOn(Engine& e, QWidget* w) {
    // Each widget gets at most one turtle made here; a later call for the same widget returns it,
    // and one whose widget is gone is passed over.
    GraphicsState& s = state(e);
    for (const QPointer<QWidget>& t : s.ownTurtles)
        if (t && t->parentWidget() == w) return t;
    auto* label = new QLabel(w);
    label->setObjectName(QStringLiteral("MainIcon0"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    label->setPixmap(QPixmap::fromImage(turtleIcon(turtleIconId(s.heading))));
    label->resize(label->pixmap().size());
    s.ownTurtles.append(label);
    const QPointF pen = Canvas::of(w)->pen;
    label->move(
        static_cast<int>(std::lround(pen.x() - label->width() / 2.0)),
        static_cast<int>(std::lround(pen.y() - label->height() / 2.0)) + Canvas::clientTop(w));
    return label;
}

// A turtle named by the object layer wins; without one, a turtle is made on the drawing target,
// whose canvas is recorded first so the next reset erases it.
QWidget* TurtleImage(Engine& e) {
    GraphicsState& s = state(e);
    if (s.turtle) return s.turtle;
    QWidget* w = target(e);
    if (!w) return nullptr;
    targetCanvas(e);
    s.turtle = ownTurtleOn(e, w);
    s.ownTurtle = true;
    return s.turtle;
}

void setTurtleImage(Engine& e, QObject* image) {
    GraphicsState& s = state(e);
    auto* w = qobject_cast<QWidget*>(image);
    // Naming the current turtle again changes nothing; a new one takes the built-in picture for
    // its heading when shape mode is on.
    if (w == s.turtle) return;
    s.turtle = w;
    s.ownTurtle = false;
    if (w && s.shapeMode) showTurtleShape(e);
}

// A window that finished loading centres its pen, and its first turtle
// becomes the turtle, centred too.
void windowLoaded(Engine& e, QWidget* window) {
    // The pen goes to the centre of the client area, and the window's own turtle becomes the
    // turtle, in place of any turtle named before.
    if (!window) return;
    Canvas* c = Canvas::of(window);
    GraphicsState& s = state(e);
    if (!s.canvases.contains(c)) s.canvases.append(c);
    const QSize client = Canvas::clientSize(window);
    c->pen = QPointF(client.width() / 2.0, client.height() / 2.0);
    s.turtle = ownTurtleOn(e, window);
    s.ownTurtle = true;
    centreTurtleOn(e, c->pen);
}

QPointF PenPosition(QWidget* target) {
    // Canvas::of gives the widget a canvas if it had none, so its pen is read at its start value.
    Canvas* c = Canvas::of(target);
    return c ? c->pen : QPointF();
}

void setPenPosition(QWidget* target, QPointF at) {
    if (Canvas* c = Canvas::of(target)) c->pen = at;
}

void backgroundChanged(QWidget* widget) {
    // Only an existing canvas is erased; a widget that was never drawn on gets none.
    if (Canvas* c = Canvas::existing(widget)) c->erase();
}

}  // namespace vel
