// The turtle's pictures and the turn rule shared by the turtle statements and
// the system items that steer it.
#pragma once

#include <QImage>

#include "core/engine.h"

namespace vel::graphics {

// The built-in turtle picture: 101 faces up, 2000 + n is turned n degrees
// clockwise from up (n = 15, 30 … 345). Drawn once, at first use.
QImage turtleIcon(int id);
// The picture id for a heading (0 = right, counter-clockwise positive).
int turtleIconId(float heading);
// A heading after a turn: negative results are brought to a whole number in
// 1..360; headings of 360 and more are kept as they are.
float normaliseHeading(float heading);
// Gives the turtle the built-in picture for its heading (in built-in mode).
void showTurtleShape(Engine& e);

}  // namespace vel::graphics
