// The built-in turtle pictures: a turtle seen from above, facing up, and its
// turns in steps of 15 degrees. Drawn in code so that no picture files need
// to ship with the run time.
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "graphics/turtle.h"

namespace vel::graphics {

namespace {

constexpr int kSide = 32;

// The turtle facing up, centred in a 32 × 32 picture with a transparent
// background.
void paintTurtle(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QColor skin(96, 160, 64), shell(40, 110, 40), rim(20, 60, 20);
    p.setPen(QPen(rim, 1));
    p.setBrush(skin);
    // Legs and tail first, so the shell covers their roots.
    for (const QPointF& leg : {QPointF(-8, -6), QPointF(8, -6), QPointF(-8, 7), QPointF(8, 7)})
        p.drawEllipse(leg, 3.2, 3.2);
    QPainterPath tail;
    tail.moveTo(-2, 9);
    tail.lineTo(0, 14);
    tail.lineTo(2, 9);
    p.drawPath(tail);
    p.drawEllipse(QPointF(0, -12), 3.5, 4);  // the head, showing the way
    p.setBrush(shell);
    p.drawEllipse(QPointF(0, 0.5), 8, 10);
    p.setPen(QPen(skin, 1));
    p.drawLine(QPointF(0, -7), QPointF(0, 8));
    p.drawLine(QPointF(-6, 0.5), QPointF(6, 0.5));
}

QImage drawIcon(int clockwiseDegrees) {
    QImage img(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(kSide / 2.0, kSide / 2.0);
    p.rotate(clockwiseDegrees);  // positive angles turn clockwise on the screen
    paintTurtle(p);
    return img;
}

}  // namespace

QImage turtleIcon(int id) {
    static QHash<int, QImage> icons;
    const int degrees = id == 101 ? 0 : id - 2000;
    if (id != 101 && (degrees <= 0 || degrees >= 360 || degrees % 15 != 0)) return QImage();
    auto it = icons.find(id);
    if (it == icons.end()) it = icons.insert(id, drawIcon(degrees));
    return *it;
}

int turtleIconId(float heading) {
    const double r = roundHalfEven(-static_cast<double>(heading));
    int n = static_cast<qint16>(static_cast<int>(r) / 15 * 15 + 90);
    if (n < 0) n = std::abs(n % 360 + 360);
    return n == 0 || n == 360 ? 101 : 2000 + n;
}

float normaliseHeading(float h) {
    if (h >= 0) return h;
    const double r = roundHalfEven(static_cast<double>(h));
    return static_cast<float>(std::fabs(std::fmod(r, 360.0) + 360.0));
}

}  // namespace vel::graphics
