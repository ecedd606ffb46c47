// The drawing statements: circle, line, box, text, stamps, point and flood
// fill. They paint on the drawing target's backing image in the drawing
// colour, starting at the target's pen position.
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "graphics/drawing_state.h"
#include "graphics/graphics.h"

namespace vel {

using namespace graphics;

namespace {

const QString kFilled = QStringLiteral("塗りつぶ");

int toInt(const QString& s) {
    return toInt32(toNumber(s));
}

// «１０，１０から５０，５０で円», «…で塗りつぶして円»: an ellipse in the box
// from the pen (or the から corner) with the size of で; the pen stays.
void circle(Engine& e) {
    const QStringList ops = e.extractParticleOperands(
        {QStringLiteral("で"), QStringLiteral("から"), QStringLiteral("して")});
    Canvas* c = targetCanvas(e);
    if (!c) return;
    const QStringList size = e.splitArguments(ops[0], true);
    const int w = toInt(size.value(0)), h = toInt(size.value(1));
    if (!ops[1].isEmpty()) {
        const QStringList from = e.splitArguments(ops[1], true);
        c->pen = QPointF(toInt(from.value(0)), toInt(from.value(1)));
    }
    const bool filled = ops[2] == kFilled;
    paintOn(e, c->widget(), [&](QPainter& p, Canvas& canvas) {
        p.setPen(drawingPen(e, canvas));
        if (filled) p.setBrush(toQColor(state(e).drawingColour));
        // The box's right and bottom edges lie just outside the ellipse.
        const QPoint at(static_cast<int>(std::lround(canvas.pen.x())),
                        static_cast<int>(std::lround(canvas.pen.y())));
        p.drawEllipse(QRect(at, QSize(w - 1, h - 1)).normalized());
    });
}

// «１０，１０から１００，５０で線»: a line from the pen (or the から point) to
// the で point, where the pen ends.
void line(Engine& e) {
    const QStringList ops =
        e.extractParticleOperands({QStringLiteral("で"), QStringLiteral("から")});
    Canvas* c = targetCanvas(e);
    if (!c) return;
    const QStringList to = e.splitArguments(ops[0], true);
    const QPointF end(toNumber(to.value(0)), toNumber(to.value(1)));
    if (!ops[1].isEmpty())
        if (auto from = readPair(e, ops[1])) c->pen = *from;
    paintOn(e, c->widget(), [&](QPainter& p, Canvas& canvas) {
        p.setPen(drawingPen(e, canvas));
        p.drawLine(canvas.pen.toPoint(), end.toPoint());
        canvas.pen = end;
    });
}

// «１０，１０から５０，５０で四角形», «…から１００，８０へ四角形»: a box from
// the pen to the へ corner or to pen + size; the pen ends at that corner.
void box(Engine& e) {
    const QStringList ops = e.extractParticleOperands(
        {QStringLiteral("で"), QStringLiteral("から"), QStringLiteral("して")});
    Canvas* c = targetCanvas(e);
    if (!c) return;
    const QStringList size = e.splitArguments(ops[0], true);
    if (!ops[1].isEmpty())
        if (auto from = readPair(e, ops[1])) c->pen = *from;
    QPointF corner = c->pen + QPointF(toNumber(size.value(0)), toNumber(size.value(1)));
    if (!trimBlanks(e.targetOperand).isEmpty()) {
        const QStringList to = e.splitArguments(e.targetOperand, true);
        corner = QPointF(toNumber(to.value(0)), toNumber(to.value(1)));
    }
    const bool filled = ops[2] == kFilled;
    paintOn(e, c->widget(), [&](QPainter& p, Canvas& canvas) {
        const QRect r = QRect(canvas.pen.toPoint(), corner.toPoint()).normalized();
        if (filled) {
            p.fillRect(r, toQColor(state(e).drawingColour));
        } else {
            p.setPen(drawingPen(e, canvas));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        canvas.pen = corner;
    });
}

// «「こんにちは」を書け»: text at the pen in the target's font. A text without
// a line break leaves the pen after it, so the next text continues the line;
// one with breaks leaves it at the start of the line below.
void writeText(Engine& e) {
    Canvas* c = targetCanvas(e);
    if (!c) return;
    QString text = e.evaluateValue(e.objectOperand);
    text.remove(QChar(10));
    const QFont font = c->widget()->font();
    const QFontMetrics fm(font);
    paintOn(e, c->widget(), [&](QPainter& p, Canvas& canvas) {
        p.setFont(font);
        p.setPen(toQColor(state(e).drawingColour));
        const QPointF start = canvas.pen;
        const QStringList lines = text.split(QChar(13));
        qreal x = start.x(), y = start.y();
        for (const QString& l : lines) {
            p.drawText(QPointF(x, y + fm.ascent()), l);
            x = 0;
            y += fm.height();
        }
        if (lines.size() == 1)
            canvas.pen = QPointF(start.x() + fm.horizontalAdvance(text), start.y());
        else
            canvas.pen = QPointF(0, y);
    });
    e.processEvents();
}

// Paints the turtle's picture, scaled, with its top-left at the へ point or
// at the pen less half the picture's own size.
void stampScaled(Engine& e, double sx, double sy) {
    QWidget* w = target(e);
    QWidget* turtle = w ? TurtleImage(e) : nullptr;
    const QImage picture = pictureOf(turtle);
    if (!w || picture.isNull()) {
        failStatement(e, e.verb);
        return;
    }
    Canvas* c = targetCanvas(e);
    QPointF topLeft = c->pen - QPointF(picture.width() / 2.0, picture.height() / 2.0);
    if (!trimBlanks(e.targetOperand).isEmpty()) {
        const QStringList at = e.splitArguments(e.targetOperand, true);
        topLeft = QPointF(toNumber(at.value(0)), toNumber(at.value(1)));
    }
    const QSizeF size(picture.width() * sx, picture.height() * sy);
    paintOn(e, w, [&](QPainter& p, Canvas&) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(topLeft, size), picture);
    });
}

// «スタンプ», «１００，１００へスタンプ»
void stamp(Engine& e) {
    stampScaled(e, 1, 1);
}

// «２，２で大きくスタンプ»
void largeStamp(Engine& e) {
    const QStringList scale =
        e.splitArguments(e.extractParticleOperand(QStringLiteral("で")), true);
    stampScaled(e, toNumber(scale.value(0)), toNumber(scale.value(1)));
}

// «１０，２０へ赤で点», «１０，２０で点»: a dot as wide as the line width at
// the point, which becomes the pen position.
void point(Engine& e) {
    const QString means = e.extractParticleOperand(QStringLiteral("で"));
    if (!target(e)) return;
    QPointF at;
    if (!trimBlanks(e.targetOperand).isEmpty()) {
        if (!means.isEmpty()) state(e).drawingColour = e.parseColour(means);
        at = readPair(e, e.targetOperand).value_or(QPointF());
    } else if (trimBlanks(means) == QStringLiteral("中央")) {
        const QWidget* w = target(e);
        at = QPointF(w->width() / 2.0, Canvas::clientSize(w).height() / 2.0);
    } else {
        at = readPair(e, means).value_or(QPointF());
    }
    setPosition(e, at);
    Canvas* c = targetCanvas(e);
    if (!c) return;
    paintOn(e, c->widget(), [&](QPainter& p, Canvas& canvas) {
        if (canvas.lineWidth <= 1) {
            p.setPen(toQColor(state(e).drawingColour));
            p.drawPoint(canvas.pen.toPoint());
        } else {
            p.setPen(drawingPen(e, canvas));
            p.drawPoint(canvas.pen);
        }
    });
}

// Fills the 4-connected area of pixels that share the seed's colour.
void floodFill(QImage& img, QPoint seed, QRgb fill) {
    if (!img.rect().contains(seed)) return;
    const QRgb old = img.pixel(seed) & 0xFFFFFF;
    if (old == (fill & 0xFFFFFF)) return;
    std::vector<QPoint> todo{seed};
    const auto same = [&](int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == old; };
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (!same(p.x(), p.y())) continue;
        int left = p.x(), right = p.x();
        while (left > 0 && same(left - 1, p.y())) --left;
        while (right < img.width() - 1 && same(right + 1, p.y())) ++right;
        for (int x = left; x <= right; ++x) img.setPixel(x, p.y(), fill);
        for (int dy : {-1, 1}) {
            const int y = p.y() + dy;
            if (y < 0 || y >= img.height()) continue;
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool s = same(x, y);
                if (s && !inRun) todo.emplace_back(x, y);
                inRun = s;
            }
        }
    }
}

// «塗れ», «５０，５０へ赤で塗れ»: fills the one-colour area around the seed.
void fill(Engine& e) {
    const QString means = e.extractParticleOperand(QStringLiteral("で"));
    Canvas* c = targetCanvas(e);
    if (!c) {
        failStatement(e, e.verb);
        return;
    }
    QPointF seed = c->pen;
    if (!trimBlanks(e.targetOperand).isEmpty()) seed = readPair(e, e.targetOperand).value_or(seed);
    const auto clamp16 = [](double v) {
        return static_cast<int>(std::clamp(roundHalfEven(v), -32768.0, 32767.0));
    };
    const qint32 colour = means.isEmpty() ? state(e).drawingColour : e.parseColour(means);
    floodFill(c->image(), QPoint(clamp16(seed.x()), clamp16(seed.y())), toQColor(colour).rgb());
    c->changed();
}

const StatementEntry kStatements[] = {
    {705, circle}, {706, line},       {707, box},   {708, writeText},
    {709, stamp},  {710, largeStamp}, {711, point}, {712, fill},
};

}  // namespace

void registerDrawingHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
