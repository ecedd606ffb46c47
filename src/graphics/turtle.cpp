// The turtle: a small picture on the drawing target that turns and walks,
// drawing behind it while its pen is down. Its position is the target's pen
// position, so turtle walks and drawing statements mix freely. Also the
// system items that steer it and the functions that read the drawing state.
#include "graphics/turtle.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

#include "graphics/drawing_state.h"
#include "graphics/graphics.h"

namespace vel {

using namespace graphics;

namespace graphics {

void showTurtleShape(Engine& e) {
    GraphicsState& s = state(e);
    if (!s.shapeMode) return;
    QWidget* t = TurtleImage(e);
    if (!t) return;
    const QPointF centre = QPointF(t->pos()) + QPointF(t->width() / 2.0, t->height() / 2.0) -
                           QPointF(0, Canvas::clientTop(t->parentWidget()));
    setPictureOf(t, turtleIcon(turtleIconId(s.heading)), true);
    centreTurtleOn(e, centre);
}

}  // namespace graphics

namespace {

// Degrees to radians with the language's own value of pi, so that turtle
// figures land on the same pixels as scripts expect.
constexpr double kDegree = 3.14159 / 180;
const int kMaxBranchDepth = 30;

void turn(Engine& e, double degrees) {
    GraphicsState& s = state(e);
    s.heading = normaliseHeading(static_cast<float>(s.heading + degrees));
    showTurtleShape(e);
}

// Walks along the heading, drawing when the pen is down; the turtle follows.
void walk(Engine& e, double distance) {
    Canvas* c = targetCanvas(e);
    if (!c) return;
    GraphicsState& s = state(e);
    const double a = static_cast<double>(s.heading) * kDegree;
    const QPointF end = c->pen + QPointF(distance * std::cos(a), -distance * std::sin(a));
    if (!s.penUp) {
        paintOn(e, c->widget(), [&](QPainter& p, Canvas& canvas) {
            p.setPen(drawingPen(e, canvas));
            p.drawLine(canvas.pen.toPoint(), end.toPoint());
        });
    }
    c->pen = end;
    centreTurtleOn(e, end);
    e.processEvents();
}

// The angle or distance of a turn or walk; false (after error 36) when the
// statement gives none.
bool amount(Engine& e, double* value) {
    if (trimBlanks(e.objectOperand).isEmpty()) {
        e.reportError(36, kStyleInfo);
        return false;
    }
    *value = e.evaluateNumber(e.objectOperand);
    return true;
}

void turnRight(Engine& e) {
    if (double d; amount(e, &d)) turn(e, -d);
}
void turnLeft(Engine& e) {
    if (double d; amount(e, &d)) turn(e, d);
}
void forward(Engine& e) {
    if (double d; amount(e, &d)) walk(e, d);
}
void backward(Engine& e) {
    if (double d; amount(e, &d)) walk(e, -d);
}

// One branch: a trunk of two thirds of the length, then the left and the
// right sub-tree; pen and heading come back to where they were.
void branch(Engine& e, double length, int depth, double angle) {
    if (e.stopRequested) return;
    GraphicsState& s = state(e);
    Canvas* c = targetCanvas(e);
    if (!c) return;
    s.branchStack[depth] = {static_cast<float>(c->pen.x()), static_cast<float>(c->pen.y()),
                            s.heading};
    const double shorter = length * 0.6666666666666666;
    walk(e, shorter);
    if (depth != 0) {
        turn(e, angle / 2);
        branch(e, shorter, depth - 1, angle);
        turn(e, -angle);
        branch(e, shorter, depth - 1, angle);
    }
    const auto& saved = s.branchStack[depth];
    if (Canvas* now = targetCanvas(e)) now->pen = QPointF(saved[0], saved[1]);
    s.heading = saved[2];
}

// «１５０，５，６０で枝»: length, depth (0 to 30) and angle of a binary tree.
void tree(Engine& e) {
    const QStringList parts =
        e.splitArguments(e.extractParticleOperand(QStringLiteral("で")), true);
    const int depth = static_cast<int>(roundHalfEven(toNumber(parts.value(1))));
    if (depth < 0 || depth > kMaxBranchDepth) {
        failStatement(e, parts.value(1));
        return;
    }
    branch(e, toNumber(parts.value(0)), depth, toNumber(parts.value(2)));
}

void showTurtle(Engine& e) {
    if (QWidget* t = TurtleImage(e)) {
        t->show();
        t->raise();
    }
}
void hideTurtle(Engine& e) {
    if (QWidget* t = TurtleImage(e)) t->hide();
}
void penUp(Engine& e) {
    state(e).penUp = true;
}
void penDown(Engine& e) {
    state(e).penUp = false;
}

// «ボタン１を前へ５０だけ進»: moves an object along the turtle's heading
// without drawing; 右 and 左 turn the heading first.
void advance(Engine& e) {
    const QString amountText = e.extractParticleOperand(QStringLiteral("だけ"));
    const QString name = trimBlanks(e.objectOperand);
    if (e.objects().offerBrowserCommand(name, e.verb)) return;
    QObject* o = e.objects().findObject(name);
    if (!o && name.startsWith(QStringLiteral("カメ"))) o = TurtleImage(e);
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) {
        failStatement(e, name);
        return;
    }
    const double step = e.evaluateNumber(amountText);
    const QString way = trimBlanks(e.targetOperand);
    double distance = 0;
    if (way == QStringLiteral("右")) {
        turn(e, -90);
        distance = step;
    } else if (way == QStringLiteral("左")) {
        turn(e, 90);
        distance = step;
    } else if (way == QStringLiteral("前")) {
        distance = step;
    } else if (way == QStringLiteral("後ろ")) {
        distance = -step;
    } else {
        return;
    }
    const double a = static_cast<double>(state(e).heading) * kDegree;
    w->move(static_cast<int>(std::lround(w->x() + distance * std::cos(a))),
            static_cast<int>(std::lround(w->y() - distance * std::sin(a))));
    e.processEvents();
}

// ---- system items: the value is the ObjectOperand as written

// «色は赤»
void colourItem(Engine& e) {
    state(e).drawingColour = e.parseColour(e.objectOperand);
}

// «形はカメ», «形は「絵.png」», «形は「prog.exe,2,小」»
void shapeItem(Engine& e) {
    static const QStringList builtIn = {QStringLiteral("かめ"), QStringLiteral("亀"),
                                        QStringLiteral("カメ")};
    const QString raw = trimBlanks(e.objectOperand);
    GraphicsState& s = state(e);
    if (builtIn.contains(raw) || builtIn.contains(stripEnclosing(raw, u'「', u'」'))) {
        s.shapeMode = true;
        showTurtleShape(e);
        return;
    }
    s.shapeMode = false;
    const QString spec = e.evaluateValue(e.objectOperand);
    if (QWidget* t = TurtleImage(e)) LoadPictureInto(e, t, spec);
}

// «位置は中央», «位置は１００，５０»
void positionItem(Engine& e) {
    QWidget* w = target(e);
    if (!w) return;
    if (trimBlanks(e.objectOperand) == QStringLiteral("中央")) {
        setPosition(e, QPointF(w->width() / 2.0, Canvas::clientSize(w).height() / 2.0));
        return;
    }
    if (auto at = readPair(e, e.objectOperand)) setPosition(e, *at);
}

// «場所は絵１»: the drawing target changes and the turtle moves into it.
void placeItem(Engine& e) {
    const QString name = trimBlanks(e.objectOperand);
    QObject* o = e.objects().findObject(name);
    if (!o) {
        e.reportError(104, kStyleInfo, name);
        return;
    }
    // A printer target will be handed to the printing layer here, with its
    // unit set to points.
    e.objects().setDrawingTarget(o);
    auto* w = qobject_cast<QWidget*>(o);
    QWidget* t = state(e).turtle;
    if (w && t && t->parentWidget() != w && t != w) {
        const bool visible = t->isVisible();
        t->setParent(w);
        centreTurtleOn(e, Canvas::of(w)->pen);
        t->setVisible(visible);
    }
}

// «向きは９０»: a compass bearing, 0 up and clockwise positive.
void headingItem(Engine& e) {
    GraphicsState& s = state(e);
    s.heading = normaliseHeading(static_cast<float>(90 - e.evaluateNumber(e.objectOperand)));
    showTurtleShape(e);
}

// «太さは５»
void widthItem(Engine& e) {
    const int width = toInt32(e.evaluateNumber(e.objectOperand));
    if (Canvas* c = targetCanvas(e)) c->lineWidth = std::max(1, width);
}

// ---- functions that read the drawing state

// The pen is kept to single precision, so its coordinates read with seven
// significant digits.
QString singleText(double v) {
    return formatNumber(QString::number(v, 'g', 7).toDouble());
}

QString penX(Engine& e, const QString&) {
    Canvas* c = targetCanvas(e);
    return singleText(c ? c->pen.x() : 0);
}
QString penY(Engine& e, const QString&) {
    Canvas* c = targetCanvas(e);
    return singleText(c ? c->pen.y() : 0);
}

// «色（x，y）»: the colour of a pixel of the target (0, 0: at the pen);
// outside the target it is the platform's invalid colour, -1.
QString pixelColour(Engine& e, const QString& argument) {
    const QStringList parts = e.splitArguments(argument, true);
    Canvas* c = targetCanvas(e);
    if (!c) return Engine::colourText(-1);
    QPointF at(toNumber(parts.value(0)), toNumber(parts.value(1)));
    if (at.isNull()) at = c->pen;
    e.processEvents();
    const QImage look = c->look();
    const QPoint p(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
    if (!look.rect().contains(p)) return Engine::colourText(-1);
    return Engine::colourText(fromQColor(look.pixelColor(p)));
}

QString turtleColour(Engine& e, const QString&) {
    return Engine::colourText(state(e).drawingColour);
}

const StatementEntry kStatements[] = {
    {700, turnRight},  {701, turnLeft},   {702, forward}, {703, backward}, {704, tree},
    {713, showTurtle}, {714, hideTurtle}, {715, penUp},   {716, penDown},  {42, advance},
};
const StatementEntry kSystemItems[] = {
    {1, colourItem}, {2, shapeItem},   {5, positionItem},
    {6, placeItem},  {7, headingItem}, {8, widthItem},
};
const FunctionEntry kFunctions[] = {
    {205, penX},
    {206, penY},
    {207, pixelColour},
    {228, turtleColour},
};

}  // namespace

void registerTurtleHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
    t.addSystemItems(kSystemItems);
    t.addFunctions(kFunctions);
}

}  // namespace vel
