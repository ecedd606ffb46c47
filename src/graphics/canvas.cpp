// The persistent drawing of windows and picture objects.
#include "graphics/canvas.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace vel::graphics {

namespace {
const char* const kCanvasName = "velmora-canvas";
}

Canvas::Canvas(QWidget* widget) : QObject(widget), widget_(widget) {
    setObjectName(QLatin1String(kCanvasName));
    // A window's pen starts at its centre, where its turtle stands; a picture
    // object's at its top-left corner.
    const QSize client = clientSize(widget);
    if (widget->isWindow()) pen = QPointF(client.width() / 2.0, client.height() / 2.0);
    widget->installEventFilter(this);
}

Canvas* Canvas::of(QWidget* widget) {
    if (!widget) return nullptr;
    if (Canvas* c = existing(widget)) return c;
    return new Canvas(widget);
}

int Canvas::clientTop(const QWidget* widget) {
    return widget ? widget->property("velClientTop").toInt() : 0;
}

QSize Canvas::clientSize(const QWidget* widget) {
    if (!widget) return QSize(1, 1);
    return QSize(widget->width(), std::max(widget->height() - clientTop(widget), 1));
}

Canvas* Canvas::existing(const QWidget* widget) {
    if (!widget) return nullptr;
    return widget->findChild<Canvas*>(QLatin1String(kCanvasName), Qt::FindDirectChildrenOnly);
}

// The widget as it paints itself, without its child controls and without
// any drawing of ours.
QImage Canvas::ownLook(const QSize& size) const {
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(widget_ ? widget_->palette().color(widget_->backgroundRole()) : QColor(Qt::white));
    if (!widget_) return img;
    rendering_ = true;
    widget_->render(&img, QPoint(), QRegion(QRect(QPoint(0, clientTop(widget_)), size)),
                    QWidget::DrawWindowBackground);
    rendering_ = false;
    return img;
}

QImage& Canvas::image() {
    if (image_.isNull()) image_ = ownLook(clientSize(widget_));
    return image_;
}

QImage Canvas::look() const {
    if (!image_.isNull())
        return image_.copy(QRect(QPoint(), widget_ ? clientSize(widget_) : image_.size()));
    return ownLook(clientSize(widget_));
}

void Canvas::changed() {
    if (widget_) widget_->update();
}

void Canvas::erase() {
    image_ = QImage();
    changed();
}

void Canvas::setPicture(const QImage& picture) {
    image_ = QImage();
    QImage& img = image();
    QPainter p(&img);
    p.drawImage(0, 0, picture);
    p.end();
    changed();
}

// A larger widget keeps what was drawn; the new area shows its own look.
void Canvas::grow(const QSize& size) {
    if (image_.isNull()) return;
    if (image_.width() >= size.width() && image_.height() >= size.height()) return;
    QImage grown = ownLook(size.expandedTo(image_.size()));
    QPainter p(&grown);
    p.drawImage(0, 0, image_);
    p.end();
    image_ = std::move(grown);
}

bool Canvas::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_ || image_.isNull() || rendering_) return false;
    if (event->type() == QEvent::Resize) {
        grow(clientSize(widget_));
    } else if (event->type() == QEvent::Paint) {
        QPainter p(widget_);
        // The drawing starts below a window's menu bar.
        const QRect area = static_cast<QPaintEvent*>(event)->rect();
        const int top = clientTop(widget_);
        p.drawImage(area, image_, area.translated(0, -top));
        p.end();
        // The widget still paints what it draws over its background (a
        // border, a repaint event of its own).
        return false;
    }
    return false;
}

}  // namespace vel::graphics
