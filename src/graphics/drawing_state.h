// The drawing state of one engine and the helpers the drawing, picture and
// turtle statements share.
#pragma once

#include <QColor>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "core/engine.h"
#include "graphics/canvas.h"

class QPainter;

namespace vel::graphics {

struct GraphicsState {
    qint32 drawingColour = 0;
    // JPEG options keep their values from one run to the next.
    int jpegQuality = 0;  // 0: not set (saves with 50)
    bool jpegProgressive = false;
    // The turtle.
    float heading = 90;  // degrees, 0 = right, counter-clockwise positive
    bool penUp = true;
    bool shapeMode = true;  // the built-in turtle picture, re-chosen by heading
    QPointer<QWidget> turtle;
    bool ownTurtle = false;  // the turtle widget is ours, not the object layer's
    // Our turtles, one per window that had none from the object layer.
    QList<QPointer<QWidget>> ownTurtles;
    std::array<std::array<float, 3>, 31> branchStack{};
    // Canvases drawn on in this run: a new run starts with clean windows.
    QList<QPointer<Canvas>> canvases;

    void resetForRun();
};

// The state of an engine (made on first use; it lives as long as the engine).
GraphicsState& state(Engine& e);

// The drawing target and its canvas; null when there is none.
QWidget* target(Engine& e);
Canvas* targetCanvas(Engine& e);
// Paints on a widget's backing image and shows the result. A printer target
// will be served by the printing layer with its own paint device.
void paintOn(Engine& e, QWidget* widget, const std::function<void(QPainter&, Canvas&)>& fn);

// The language's colour number as a Qt colour (negative: a system colour).
QColor toQColor(qint32 colour);
qint32 fromQColor(const QColor& c);
// Lines and points land on whole pixels: the pen keeps fractions, the
// device does not (QPointF::toPoint rounds to the nearest pixel).
// A pen of the drawing colour and a canvas's line width, drawn like the
// platform's pens (round ends).
QPen drawingPen(Engine& e, const Canvas& canvas);

// A pair "X,Y" split with the language's argument splitting, each evaluated.
std::optional<QPointF> readPair(Engine& e, const QString& text);

// What an object shows as its picture (its drawn image for windows and
// picture objects), and giving it a new picture.
QImage pictureOf(QWidget* widget);
void setPictureOf(QWidget* widget, const QImage& picture, bool resize);

// Moves pen and turtle as the system item 位置 does.
void setPosition(Engine& e, QPointF at);
// Puts the turtle's centre on a point of its container.
void centreTurtleOn(Engine& e, QPointF at);

// The failure of a statement that does not skip failing steps.
void failStatement(Engine& e, const QString& detail = QString());

}  // namespace vel::graphics
