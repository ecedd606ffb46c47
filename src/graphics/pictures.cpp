// Pictures: loading picture files into objects, saving an object's drawn
// image, cutting a window's outline from its picture, and the JPEG options.
#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QWidget>

#include "graphics/drawing_state.h"
#include "graphics/graphics.h"
#include "graphics/module_icons.h"

namespace vel {

using namespace graphics;

namespace {

// loadPng compares these eight bytes with the first eight bytes of the file before it hands the
// file to the PNG reader.
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Why a load failed, so that one report names the cause.
enum class LoadFailure { None, Missing, PngUnreadable, Other };

// Each loader returns this. A null image with failure None is possible only from loadPng, when the
// file lacks the signature, and LoadPictureInto turns that into a silent false.
struct Loaded {
    QImage image;
    LoadFailure failure = LoadFailure::None;
    QString detail;  // the reader's description and code for unreadable PNG
};

// Opening the file first separates a missing file (Missing) from one that will not decode. The
// reader runs only after the signature matches, and a decode failure keeps its text, a colon and
// the number of reader.error() for report 502.
Loaded loadPng(const QString& path) {
    Loaded r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.failure = LoadFailure::Missing;
        return r;
    }
    // A file without the PNG signature is not ours to complain about.
    if (f.read(8) != kPngSignature) return r;
    // The file is closed before QImageReader opens the same path by itself.
    f.close();
    QImageReader reader(path, "PNG");
    r.image = reader.read();
    if (r.image.isNull()) {
        r.failure = LoadFailure::PngUnreadable;
        r.detail = reader.errorString() + u':' + QString::number(static_cast<int>(reader.error()));
    }
    return r;
}

// The whole file is read into memory and moduleIcon is asked for a 16 or 32 pixel side. Any null
// result becomes Other, so a bad index and a file that is not a program give the same report.
Loaded loadModuleIcon(const QString& path, int index, bool small) {
    Loaded r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.failure = LoadFailure::Missing;
        return r;
    }
    r.image = moduleIcon(f.readAll(), index, small ? 16 : 32);
    if (r.image.isNull()) r.failure = LoadFailure::Other;
    return r;
}

// Bitmaps, JPEG, GIF and icon files, by their contents.
Loaded loadOther(const QString& path) {
    Loaded r;
    // Existence is checked first, so a missing file reports 201 with its path rather than the
    // general 999.
    if (!QFileInfo::exists(path)) {
        r.failure = LoadFailure::Missing;
        return r;
    }
    QImageReader reader(path);
    // The orientation stored in the file, such as JPEG EXIF, is applied while reading.
    reader.setAutoTransform(true);
    r.image = reader.read();
    if (r.image.isNull()) r.failure = LoadFailure::Other;
    return r;
}

// «JPEGプログレッシブは１»: 1 switches progressive saving on, any other
// number off; a text that is no number switches it on and is reported.
void jpegProgressiveItem(Engine& e) {
    // parseNumber of "1" switches progressive saving on, while "0" or "2" switch it off.
    const QString value = e.evaluateValue(e.objectOperand);
    GraphicsState& s = state(e);
    if (const auto n = parseNumber(value)) {
        s.jpegProgressive = *n == 1;
        return;
    }
    s.jpegProgressive = true;
    e.reportError(8, kStyleInfo, e.objectOperand);
}

// «JPEG圧縮率は８０»
void jpegQualityItem(Engine& e) {
    const QString value = e.evaluateValue(e.objectOperand);
    // For example, roundHalfEven turns 80.5 into 80, and 40000 is held at 32767, which
    // SavePictureTo later brings down to 100.
    if (const auto n = parseNumber(value)) {
        // Beyond the 16-bit range the number is held at its end rather than
        // wrapped round into an unrelated quality.
        state(e).jpegQuality = static_cast<int>(std::clamp(roundHalfEven(*n), -32768.0, 32767.0));
        return;
    }
    // A text that is no number leaves the stored quality unchanged.
    e.reportError(8, kStyleInfo, e.objectOperand);
}

// System items 15 and 16, registered by registerPictureHandlers.
const StatementEntry kSystemItems[] = {{15, jpegProgressiveItem}, {16, jpegQualityItem}};

}  // namespace

// The spec splits at top level into path, index and size word. The index is cut to 16 bits, so
// 65537 becomes 1 and 65535 becomes -1, which moduleIcon reads as resource id 1.
bool LoadPictureInto(Engine& e, QObject* object, const QString& spec) {
    const QStringList parts = splitTopLevel(spec);
    const QString path = normalisePath(trimBlanks(parts.value(0)));
    const int index = static_cast<qint16>(toInt32(toNumber(parts.value(1))));
    const QString sizeWord = trimBlanks(parts.value(2));
    // Only the last four characters are compared, so ".jpeg" files and names without an extension
    // go to loadOther, which reads by content.
    const QString ext = path.right(4).toLower();
    Loaded loaded;
    if (ext == QStringLiteral(".png")) {
        loaded = loadPng(path);
        // A .png file without the PNG signature returns false with no report.
        if (loaded.failure == LoadFailure::None && loaded.image.isNull()) return false;
    } else if (ext == QStringLiteral(".exe") || ext == QStringLiteral(".dll")) {
        // The size word 小 asks for 16 pixels, and any other word asks for 32.
        loaded = loadModuleIcon(path, index, sizeWord == QStringLiteral("小"));
    } else if (ext == QStringLiteral(".ico") &&
               (sizeWord == QStringLiteral("小") || sizeWord == QStringLiteral("大"))) {
        if (!QFileInfo::exists(path)) {
            loaded.failure = LoadFailure::Missing;
        } else {
            loaded.image = iconFileImage(path, sizeWord == QStringLiteral("小") ? 16 : 32);
            if (loaded.image.isNull()) loaded.failure = LoadFailure::Other;
        }
    } else {
        loaded = loadOther(path);
    }
    auto* w = qobject_cast<QWidget*>(object);
    // A picture that loaded for an object that is not a widget is still reported as 999.
    if (loaded.failure == LoadFailure::None && !w) loaded.failure = LoadFailure::Other;
    switch (loaded.failure) {
        case LoadFailure::None:
            setPictureOf(w, loaded.image, true);
            return true;
        case LoadFailure::PngUnreadable:
            e.reportError(502, kStyleError, loaded.detail);
            return false;
        case LoadFailure::Missing:
            e.reportError(201, kStyleError, path);
            return false;
        case LoadFailure::Other:
            e.reportError(999, kStyleWarning);
            return false;
    }
    return false;
}

bool SavePictureTo(Engine& e, QObject* object, const QString& rawPath) {
    const QString path = normalisePath(rawPath);
    auto* w = qobject_cast<QWidget*>(object);
    e.processEvents();
    const QImage picture = w ? pictureOf(w) : QImage();
    const QString lower = path.toLower();
    bool ok = false;
    if (!picture.isNull()) {
        if (lower.endsWith(QStringLiteral(".png"))) {
            QImageWriter writer(path, "PNG");
            ok = writer.write(picture);
        } else if (lower.endsWith(QStringLiteral(".jpg")) ||
                   lower.endsWith(QStringLiteral(".jpeg"))) {
            GraphicsState& s = state(e);
            // A quality of 0 counts as unset, and it is replaced by 50 and stored back, so later
            // saves also use 50.
            if (s.jpegQuality == 0) s.jpegQuality = 50;
            QImageWriter writer(path, "JPEG");
            // The writer takes 1 to 100; numbers beyond are brought inside.
            writer.setQuality(std::clamp(s.jpegQuality, 1, 100));
            writer.setProgressiveScanWrite(s.jpegProgressive);
            // Converting to RGB32 drops the alpha channel before the JPEG and BMP writers get the
            // image.
            ok = writer.write(picture.convertToFormat(QImage::Format_RGB32));
        } else {
            QImageWriter writer(path, "BMP");
            ok = writer.write(picture.convertToFormat(QImage::Format_RGB32));
        }
    }
    if (!ok) e.reportError(203, kStyleError, path);
    return ok;
}

// The top-left pixel's colour, with alpha masked off, is the see-through key. In a row of width 5
// reading key,A,A,key,B, the loop yields rects (1,y,2,1) and (4,y,1,1). It runs to x == width so
// that a run touching the right edge is closed.
QRegion ShapeWindowFromPicture(Engine& e, QWidget* window) {
    (void)e;
    if (!window) return QRegion();
    const QImage img = pictureOf(window).convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return QRegion();
    const QRgb key = img.pixel(0, 0) & 0xFFFFFF;
    std::vector<QRect> runs;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= img.width(); ++x) {
            const bool inside = x < img.width() && (row[x] & 0xFFFFFF) != key;
            if (inside && start < 0) start = x;
            if (!inside && start >= 0) {
                runs.emplace_back(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    // A picture made only of the key colour leaves the window's mask as it was and returns an
    // empty region.
    if (runs.empty()) return QRegion();
    QRegion region;
    // The runs come row by row, left to right, one pixel high, so they are already in y-then-x
    // order.
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    window->setMask(region);
    return region;
}

void registerPictureHandlers(HandlerTables& t) {
    t.addSystemItems(kSystemItems);
}

}  // namespace vel
