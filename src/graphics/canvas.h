// The persistent drawing of a window or picture object. What drawing
// statements and the turtle paint is kept in a backing image that the widget
// shows instead of its own look, so it survives repaints and resizes; the pen
// position and line width of the target live here too.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace vel::graphics {

class Canvas : public QObject {
    Q_OBJECT
  public:
    // The canvas of a widget, attached on first use; the backing image itself
    // is only made when something draws.
    static Canvas* of(QWidget* widget);
    // The canvas of a widget when one is attached, else null.
    static Canvas* existing(const QWidget* widget);
    // The top of a widget's client area: below a window's menu bar, whose
    // height the object layer keeps in the property "velClientTop"; else 0.
    // Drawing, the pen and the turtle are measured from there.
    static int clientTop(const QWidget* widget);
    static QSize clientSize(const QWidget* widget);

    QWidget* widget() const { return widget_; }
    bool hasImage() const { return !image_.isNull(); }
    // The backing image, made from the widget's own look when missing.
    QImage& image();
    // What the widget shows under its child controls: the drawing when there
    // is one, else the widget's own rendering.
    QImage look() const;
    // Schedules a repaint after the image changed.
    void changed();
    // Drops picture and drawing: the widget shows its own look again.
    void erase();
    // The widget's picture becomes `picture`, painted at the top-left corner
    // over its own look; earlier drawing is dropped.
    void setPicture(const QImage& picture);

    QPointF pen;        // the current drawing position
    int lineWidth = 1;  // the width of lines, outlines and points

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit Canvas(QWidget* widget);
    QImage ownLook(const QSize& size) const;
    void grow(const QSize& size);

    QPointer<QWidget> widget_;
    QImage image_;
    mutable bool rendering_ = false;
};

}  // namespace vel::graphics
