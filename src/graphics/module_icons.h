// Icons stored as resources inside Windows programs and libraries (.exe,
// .dll): read straight from the file, so they load on any platform.
#pragma once

#include <QByteArray>
#include <QImage>

namespace vel::graphics {

// The icon group at `index` (counted from 0 in the file's resource order; a
// negative index names the group whose resource id is −index), as the member
// image that best fits side × side pixels, scaled to exactly that size.
// A null image when the file holds no such icon.
QImage moduleIcon(const QByteArray& file, int index, int side);

// The member image of an icon file (.ico) that best fits side × side pixels,
// scaled to exactly that size; null when none can be read.
QImage iconFileImage(const QString& path, int side);

}  // namespace vel::graphics
