// Drawing, pictures and the turtle: what other subsystems call.
//
// The drawing state (target, colour, pen, turtle) belongs to one engine. The
// object layer names the drawing target (ObjectLayer::drawingTarget) and tells
// this subsystem about turtles and loaded windows through the functions below.
#pragma once

#include <QPointF>
#include <QRegion>
#include <QString>

#include "core/engine.h"

class QWidget;

namespace vel {

// Loads a picture file into an object that shows a picture (window, picture
// object, image, button). `spec` is evaluated already: a path, optionally
// followed by "," and an icon index and by "," and the size word 大 or 小.
// Reports its own failures; true on success.
bool LoadPictureInto(Engine& e, QObject* object, const QString& spec);
// Saves an object's drawn image as PNG, JPEG (by the extension, any case) or
// a Windows bitmap. Reports a failure (error 203) and returns false.
bool SavePictureTo(Engine& e, QObject* object, const QString& path);
// Cuts a window's outline from its drawn image: every pixel that has the
// colour of the top-left pixel is left out. Returns the region applied, or an
// empty region (nothing applied) when the picture has no other colour.
QRegion ShapeWindowFromPicture(Engine& e, QWidget* window);

// The widget drawing statements draw on now (the object layer's target).
QWidget* DrawingTarget(Engine& e);
// The colour of lines, fills, points and text (the language's colour number).
qint32 DrawingColour(Engine& e);
// The image control that carries the turtle: the one the object layer named
// last, else one this subsystem keeps on the drawing target.
QWidget* TurtleImage(Engine& e);
// The object layer calls this when a turtle («カメ», «カメ２») is created or
// named: it becomes the turtle that walks and is stamped.
void setTurtleImage(Engine& e, QObject* image);
// The object layer calls this when a window has finished loading: its turtle
// and pen are centred.
void windowLoaded(Engine& e, QWidget* window);
// The object layer calls this when an object's background colour changes:
// its drawing is erased so the new colour shows.
void backgroundChanged(QWidget* widget);
// The pen position of a window or picture object: where drawing goes next
// and where controls created inside a picture object are placed.
QPointF PenPosition(QWidget* target);
void setPenPosition(QWidget* target, QPointF at);
// Clears an object as «…をクリア» does; false when it has nothing to clear.
bool clearObject(Engine& e, QObject* object);

// Handler groups.
void registerDrawingHandlers(HandlerTables& t);
void registerComposeHandlers(HandlerTables& t);
void registerPictureHandlers(HandlerTables& t);
void registerTurtleHandlers(HandlerTables& t);

}  // namespace vel
