// The drawn controls: the persistent drawing of windows and picture boxes, the
// shape and the line.
#include <QPainter>
#include <QPainterPath>

#include "objects/objects.h"

namespace vel {

VELPicture::VELPicture(QWidget* parent) : QWidget(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

void VELPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (border != 0) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

VELShape::VELShape(QWidget* parent) : QWidget(parent) {}

void VELShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(borderColour, borderWidth);
    if (borderStyle == 0) pen.setStyle(Qt::NoPen);
    p.setPen(pen);
    p.setBrush(fillColour.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(fillColour));
    const int half = borderWidth / 2;
    QRectF r = QRectF(rect()).adjusted(half, half, -half - 1, -half - 1);
    if (shape == 1 || shape == 3 || shape == 5) {  // square, circle: the largest centred square
        const qreal side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    switch (shape) {
        case 2:
        case 3:
            p.drawEllipse(r);
            break;
        case 4:
        case 5:
            p.drawRoundedRect(r, r.width() / 8, r.height() / 8);
            break;
        default:
            p.drawRect(r);
    }
}

VELLine::VELLine(QWidget* parent) : QWidget(parent) {}

void VELLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPen pen(borderColour, borderWidth);
    if (borderStyle == 0) pen.setStyle(Qt::NoPen);
    p.setPen(pen);
    if (height() <= borderWidth)
        p.drawLine(0, height() / 2, width(), height() / 2);
    else if (width() <= borderWidth)
        p.drawLine(width() / 2, 0, width() / 2, height());
    else
        p.drawLine(0, 0, width() - 1, height() - 1);
}

QColor qtColour(qint32 colour) {
    if (colour < 0) {
        // System colours: the platform's index in the low bits.
        switch (colour & 0xFF) {
            case 5:
                return QPalette().color(QPalette::Base);
            case 8:
                return QPalette().color(QPalette::WindowText);
            case 15:
                return QPalette().color(QPalette::Button);
            default:
                return QPalette().color(QPalette::Window);
        }
    }
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

qint32 velColour(const QColor& c) {
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

QString pairText(int a, int b) {
    return QString::number(a) + u'，' + QString::number(b);
}

// A pair of numbers: when the raw value holds a comma outside brackets its
// parts are evaluated one by one, otherwise the evaluated value is cut.
bool readPair(Engine& e, const QString& raw, const QString& evaluated, int* a, int* b) {
    QStringList parts;
    if (findTopLevel(0, raw, QStringLiteral("，")) > 0)
        parts = e.splitArguments(raw, true);
    else
        parts = splitTopLevel(evaluated);
    if (parts.size() < 2) return false;
    auto part = [](const QString& s) {
        const double v = roundHalfEven(toNumber(s));
        return static_cast<int>(std::clamp(v, -32768.0, 32767.0));
    };
    *a = part(parts[0]);
    *b = part(parts[1]);
    return true;
}

}  // namespace vel
