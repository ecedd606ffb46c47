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
    if (widget->isWindow()) pen = QPointF(widget->width() / 2.0, widget->height() / 2.0);
    widget->installEventFilter(this);
}

Canvas* Canvas::of(QWidget* widget) {
    if (!widget) return nullptr;
    if (Canvas* c = existing(widget)) return c;
    return new Canvas(widget);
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
    widget_->render(&img, QPoint(), QRegion(QRect(QPoint(), widget_->size())),
                    QWidget::DrawWindowBackground);
    rendering_ = false;
    return img;
}

QImage& Canvas::image() {
    if (image_.isNull()) image_ = ownLook(widget_ ? widget_->size() : QSize(1, 1));
    return image_;
}

QImage Canvas::look() const {
    if (!image_.isNull())
        return image_.copy(QRect(QPoint(), widget_ ? widget_->size() : image_.size()));
    return ownLook(widget_ ? widget_->size() : QSize(1, 1));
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
        grow(static_cast<QResizeEvent*>(event)->size());
    } else if (event->type() == QEvent::Paint) {
        QPainter p(widget_);
        const QRect area = static_cast<QPaintEvent*>(event)->rect();
        p.drawImage(area, image_, area);
        p.end();
        // The widget still paints what it draws over its background (a
        // border, a repaint event of its own).
        return false;
    }
    return false;
}

}  // namespace vel::graphics
