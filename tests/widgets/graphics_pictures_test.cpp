// Pictures on real widgets: saving drawn images as PNG, bitmap and JPEG and
// reading them back, loading every picture format (icons inside programs
// included), shaped windows, transparent layering and picture copies.
#include <QBuffer>
#include <QClipboard>
#include <QImageWriter>
#include <QtEndian>
#include <QtTest>

#include "graphics_harness.h"

using vel::testing::Rig;

namespace {

const QRgb kWhite = qRgb(255, 255, 255), kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255),
           kGreen = qRgb(0, 255, 0);

// Drops the alpha byte and forces it opaque, so pixels compare by colour alone whatever format the
// file was read back in.
QRgb at(const QImage& img, int x, int y) {
    return (img.pixel(x, y) & 0xFFFFFF) | 0xFF000000;
}

// Allows up to 23 per channel, so colours from lossy JPEG files still match the colour that was
// drawn.
bool near(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 &&
           qAbs(qBlue(a) - qBlue(b)) < 24;
}

// ARGB32 keeps full colour and alpha, so fills keep exact values when saved as PNG or BMP.
QImage filled(QSize size, QColor colour) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// A one-image icon file as the image writer makes it.
QByteArray icoOf(const QImage& img) {
    // The writer fills this buffer in memory, so the icon file is built without touching the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    writer.write(img);
    return bytes;
}

// An icon file holding several images.
QByteArray multiIco(const QList<QImage>& images) {
    // Joins the single-image files that icoOf makes. Each file has a 6-byte header, one 16-byte
    // entry and then its image data. Only the entry and the data are kept, and each entry's offset
    // is rewritten for the new layout.
    QByteArray head(6, '\0'), body;
    qToLittleEndian<quint16>(1, head.data() + 2);
    // The image count goes at offset 4 of the joined header.
    qToLittleEndian<quint16>(static_cast<quint16>(images.size()), head.data() + 4);
    // Image data starts after the header and one 16-byte entry per image: for two images, 6 + 32 =
    // 38.
    const int dataStart = 6 + 16 * static_cast<int>(images.size());
    for (const QImage& img : images) {
        const QByteArray one = icoOf(img);
        QByteArray entry = one.mid(6, 16);
        // The word at 12 of an entry is where its data lies: the first image gets 38, the second
        // gets 38 plus the size of the first image's data.
        qToLittleEndian<quint32>(static_cast<quint32>(dataStart + body.size()), entry.data() + 12);
        head += entry;
        // A single-image file's data starts at 22, after its 6-byte header and 16-byte entry.
        body += one.mid(22);
    }
    return head + body;
}

void put32(QByteArray& b, int at, quint32 v) {
    qToLittleEndian<quint32>(v, b.data() + at);
}
// Both helpers write little-endian at a byte offset; the caller must already have grown the array
// past at+2 or at+4.
void put16(QByteArray& b, int at, quint16 v) {
    qToLittleEndian<quint16>(v, b.data() + at);
}

// A minimal 32-bit Windows program whose resource section holds one icon
// group per entry of `groups`, each with the given images.
QByteArray programWithIcons(const QList<QList<QImage>>& groups) {
    struct Icon {
        // An entry keeps the first 12 bytes of the icon file's directory entry; dib keeps the
        // image data that follows it.
        QByteArray entry, dib;
    };
    QList<Icon> icons;
    QList<QByteArray> groupDirs;
    for (const QList<QImage>& group : groups) {
        QByteArray dir(6, '\0');
        put16(dir, 2, 1);
        put16(dir, 4, static_cast<quint16>(group.size()));
        for (const QImage& img : group) {
            const QByteArray one = icoOf(img);
            icons.append({one.mid(6, 12), one.mid(22)});
            // A group entry is those 12 bytes plus a 16-bit id, 14 bytes in all. Ids number icons
            // across every group, so with two images per group the second group's first icon is 3.
            QByteArray e = one.mid(6, 12) + QByteArray(2, '\0');
            put16(e, 12, static_cast<quint16>(icons.size()));  // icon ids count from 1
            dir += e;
        }
        groupDirs.append(dir);
    }
    // Resource tree: root, two type directories, one language directory and
    // one data entry per resource, then the data.
    const int nIcons = static_cast<int>(icons.size()), nGroups = static_cast<int>(groupDirs.size());
    // The root directory is a 16-byte header and two 8-byte entries, so typeIcons is 32. Each type
    // directory has one entry per resource.
    const int root = 0, typeIcons = root + 16 + 2 * 8, typeGroups = typeIcons + 16 + 8 * nIcons;
    const int langs = typeGroups + 16 + 8 * nGroups;
    // With three groups of two images, nIcons is 6 and nGroups is 3. That gives typeGroups 96,
    // langs 136, entries 136 + 9×24 = 352 and data 352 + 9×16 = 496.
    const int entries = langs + (nIcons + nGroups) * 24;
    const int data = entries + (nIcons + nGroups) * 16;
    const quint32 rva = 0x1000;
    // Sized to hold every directory and data entry; the resource bytes are appended after data.
    QByteArray rsrc(data, '\0');
    // The count at 14 is the directory's number of id entries; the root has two, one for each type
    // directory.
    put16(rsrc, root + 14, 2);
    put32(rsrc, root + 16, 3);
    // The high bit marks the offset as leading to a further directory. Id 3 leads to the icon
    // directory and id 14 to the group directory.
    put32(rsrc, root + 20, 0x80000000u | typeIcons);
    put32(rsrc, root + 24, 14);
    put32(rsrc, root + 28, 0x80000000u | typeGroups);
    put16(rsrc, typeIcons + 14, static_cast<quint16>(nIcons));
    put16(rsrc, typeGroups + 14, static_cast<quint16>(nGroups));
    // One pass over icons first, then groups. Each resource gets an entry in its type directory, a
    // one-entry language directory and a data entry.
    for (int k = 0; k < nIcons + nGroups; ++k) {
        const bool isIcon = k < nIcons;
        const int dirAt = isIcon ? typeIcons + 16 + 8 * k : typeGroups + 16 + 8 * (k - nIcons);
        // Icons take ids 1 to nIcons, matching the ids the group entries hold. Groups take 100,
        // 101 and up, so ",-101" in the tests names the second group.
        put32(rsrc, dirAt, isIcon ? k + 1 : 100 + (k - nIcons));
        const int lang = langs + 24 * k;
        put32(rsrc, dirAt + 4, 0x80000000u | lang);
        put16(rsrc, lang + 14, 1);
        put32(rsrc, lang + 16, 0x411);
        const int entry = entries + 16 * k;
        // This offset has no high bit, so it leads to a data entry and not to another directory.
        put32(rsrc, lang + 20, entry);
        const QByteArray& bytes = isIcon ? icons[k].dib : groupDirs[k - nIcons];
        // The address is rva plus the bytes written so far, which is where this resource's bytes
        // are appended on the next line. Since the section is placed at rva, subtracting rva gives
        // the offset inside rsrc.
        put32(rsrc, entry, rva + rsrc.size());
        put32(rsrc, entry + 4, bytes.size());
        rsrc += bytes;
    }
    // The header block is 0x200 bytes, which is exactly where the section's raw data is said to
    // start, so rsrc lands there when appended.
    QByteArray pe(0x200, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    // The word at 0x3C gives 64 as the offset of the PE signature; the file header follows at 68
    // and the optional header at 64 + 4 + 20 = 88.
    put32(pe, 0x3C, 64);
    pe.replace(64, 4, QByteArray("PE\0\0", 4));
    put16(pe, 68, 0x14C);
    put16(pe, 70, 1);
    put16(pe, 84, 224);
    const int opt = 88;
    put16(pe, opt, 0x10B);
    put32(pe, opt + 92, 16);
    // The resource slot of the data directory table, which starts 96 bytes into the optional
    // header, takes the same rva and size as the section.
    put32(pe, opt + 96 + 16, rva);
    put32(pe, opt + 96 + 20, rsrc.size());
    // The section header follows the 224-byte optional header whose size was written at offset 84.
    const int section = opt + 224;
    pe.replace(section, 5, ".rsrc");
    put32(pe, section + 8, rsrc.size());
    put32(pe, section + 12, rva);
    put32(pe, section + 16, rsrc.size());
    put32(pe, section + 20, 0x200);
    return pe + rsrc;
}

// A 2 × 1 GIF: a red and a blue pixel.
const unsigned char kGif[] = {'G', 'I',  'F', '8', '9', 'a', 2,    0,    1,    0, 0x80, 0,
                              0,   0xFF, 0,   0,   0,   0,   0xFF, ',',  0,    0, 0,    0,
                              2,   0,    1,   0,   0,   2,   2,    0x44, 0x0A, 0, ';'};

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // False when the file cannot be opened or fewer bytes than given were written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class GraphicsPicturesTest : public QObject {
    Q_OBJECT
  private:
    // One temporary folder per test object, shared by all slots, so names reused across tests
    // overwrite earlier files.
    QTemporaryDir dir;
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }

  private slots:
    void savedPicturesReadBackWithTheirPixels() {
        Rig rig;
        // Filled red from (20,20) with size 60 × 40, so (80,60) is its last red pixel.
        rig.run(QStringLiteral("色は、赤\n20，20から60，40で塗りつぶして四角形"));
        // Each name is saved and read back; near() is used because the JPEG files are lossy.
        for (const char* name : {"a.png", "a.bmp", "a.jpg", "b.JPG", "c.jpeg"}) {
            QVERIFY(vel::SavePictureTo(rig.engine, rig.objects.window.get(), file(name)));
            const QImage back(file(name));
            QCOMPARE(back.size(), QSize(200, 200));
            QVERIFY2(near(at(back, 50, 30), kRed), name);
            QVERIFY2(near(at(back, 10, 10), kWhite), name);
        }
        // PNG and BMP are exact, so the rectangle's edges are checked to the pixel on both sides.
        QCOMPARE(at(QImage(file("a.png")), 20, 20), kRed);
        QCOMPARE(at(QImage(file("a.png")), 19, 20), kWhite);
        QCOMPARE(at(QImage(file("a.bmp")), 80, 60), kRed);
        QCOMPARE(at(QImage(file("a.bmp")), 81, 60), kWhite);
        // The extension decides the format, whatever its case.
        QFile jpg(file("b.JPG"));
        QVERIFY(jpg.open(QIODevice::ReadOnly));
        // A JPEG file starts with these three bytes, so the upper-case .JPG was written as JPEG.
        QVERIFY(jpg.read(3) == QByteArray("\xFF\xD8\xFF"));
        QFile bmp(file("a.bmp"));
        QVERIFY(bmp.open(QIODevice::ReadOnly));
        QCOMPARE(bmp.read(2), QByteArray("BM"));
    }

    void jpegQualityAndProgressiveItems() {
        Rig rig;
        rig.run(QStringLiteral("色は、赤\n10，10から100，100で塗りつぶして円"));
        QWidget* w = rig.objects.window.get();
        // Saved before any quality is set.
        QVERIFY(vel::SavePictureTo(rig.engine, w, file("q0.jpg")));
        rig.run(QStringLiteral("JPEG圧縮率は、５０"));
        QVERIFY(vel::SavePictureTo(rig.engine, w, file("q50.jpg")));
        rig.run(QStringLiteral("JPEG圧縮率は、９５"));
        QVERIFY(vel::SavePictureTo(rig.engine, w, file("q95.jpg")));
        rig.run(QStringLiteral("JPEG圧縮率は、５"));
        QVERIFY(vel::SavePictureTo(rig.engine, w, file("q5.jpg")));
        auto bytes = [&](const char* name) {
            QFile f(file(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // Quality 0 (not set) saves as 50.
        QCOMPARE(bytes("q0.jpg"), bytes("q50.jpg"));
        // Higher quality keeps more detail, so each step up gives a larger file.
        QVERIFY(bytes("q95.jpg").size() > bytes("q50.jpg").size());
        QVERIFY(bytes("q50.jpg").size() > bytes("q5.jpg").size());
        QVERIFY(bytes("q50.jpg").contains("\xFF\xC0"));  // baseline
        rig.run(QStringLiteral("JPEGプログレッシブは、１"));
        QVERIFY(vel::SavePictureTo(rig.engine, w, file("p.jpg")));
        QVERIFY(bytes("p.jpg").contains("\xFF\xC2"));  // progressive
        QVERIFY(near(at(QImage(file("p.jpg")), 55, 55), kRed));
        rig.run(QStringLiteral("JPEGプログレッシブは、０"));
        QVERIFY(vel::SavePictureTo(rig.engine, w, file("np.jpg")));
        QVERIFY(!bytes("np.jpg").contains("\xFF\xC2"));
        QVERIFY(rig.ui.errors.isEmpty());
        // Qualities beyond what the writer takes are held at its ends.
        rig.run(QStringLiteral("JPEG圧縮率は、７００００"));
        QVERIFY(vel::SavePictureTo(rig.engine, w, file("q100.jpg")));
        rig.run(QStringLiteral("JPEG圧縮率は、１００"));
        QVERIFY(vel::SavePictureTo(rig.engine, w, file("q100b.jpg")));
        QCOMPARE(bytes("q100.jpg"), bytes("q100b.jpg"));
        // A text that is no number is reported; for progressive it switches on.
        rig.run(QStringLiteral("JPEG圧縮率は、「たかい」\nJPEGプログレッシブは、「はい」"));
        QCOMPARE(rig.ui.errors.size(), 2);
        // The error number holds the latest report.
        QCOMPARE(rig.engine.errorNumber, 8);
        QVERIFY(vel::SavePictureTo(rig.engine, w, file("p2.jpg")));
        QVERIFY(bytes("p2.jpg").contains("\xFF\xC2"));
    }

    void savingWhereNoFileCanBeWrittenIsReported() {
        Rig rig;
        QVERIFY(!vel::SavePictureTo(rig.engine, rig.objects.window.get(),
                                    file("no/such/folder/x.png")));
        // The folder does not exist, so opening the file fails; the tests expect 203 for that.
        QCOMPARE(rig.engine.errorNumber, 203);
    }

    void loadsPngIntoAPictureObjectAndSizesIt() {
        Rig rig;
        QWidget* pic = rig.objects.addPicture(QStringLiteral("絵1"), QRect(0, 0, 10, 10));
        QImage img = filled(QSize(40, 30), Qt::green);
        img.setPixel(5, 5, qRgb(255, 0, 0));
        QVERIFY(img.save(file("p.png")));
        // Loading resizes the picture object from 10 × 10 to the image's 40 × 30.
        QVERIFY(vel::LoadPictureInto(rig.engine, pic, file("p.png")));
        QCOMPARE(pic->size(), QSize(40, 30));
        const QImage shown = pic->grab().toImage();
        QCOMPARE(at(shown, 5, 5), kRed);
        QCOMPARE(at(shown, 20, 20), kGreen);
        // Drawing goes on top of the picture; clearing removes both.
        rig.run(QStringLiteral("場所は、絵1\n0，0から39，0で線\nクリア"));
        // After the clear, the green under (20,20) is gone as well as the drawn line.
        QCOMPARE(at(pic->grab().toImage(), 20, 20), kWhite);
    }

    void pngFailures() {
        Rig rig;
        QWidget* pic = rig.objects.addPicture(QStringLiteral("絵1"), QRect(0, 0, 10, 10));
        QVERIFY(!vel::LoadPictureInto(rig.engine, pic, file("missing.png")));
        QCOMPARE(rig.engine.errorNumber, 201);
        // The message names the missing path.
        QVERIFY(rig.ui.errors.last().contains(file("missing.png")));
        // Not a PNG at all: ignored without a message.
        QVERIFY(writeFile(file("fake.png"), "GIF89a this is not a png"));
        QVERIFY(!vel::LoadPictureInto(rig.engine, pic, file("fake.png")));
        // The single message is still the one about the missing file.
        QCOMPARE(rig.ui.errors.size(), 1);
        // The signature but no readable picture: error 502.
        QVERIFY(writeFile(file("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + "garbage"));
        QVERIFY(!vel::LoadPictureInto(rig.engine, pic, file("broken.png")));
        QCOMPARE(rig.engine.errorNumber, 502);
        // A failed load leaves the picture at its old size.
        QCOMPARE(pic->size(), QSize(10, 10));
    }

    void loadsBitmapJpegGifAndIconFiles() {
        Rig rig;
        QWidget* pic = rig.objects.addPicture(QStringLiteral("絵1"), QRect(0, 0, 10, 10));
        QVERIFY(filled(QSize(12, 8), Qt::blue).save(file("b.bmp")));
        QVERIFY(filled(QSize(16, 16), Qt::red).save(file("j.jpg"), "JPEG", 95));
        QVERIFY(
            writeFile(file("g.gif"), QByteArray(reinterpret_cast<const char*>(kGif), sizeof kGif)));
        QVERIFY(writeFile(file("i.ico"), multiIco({filled(QSize(16, 16), Qt::red),
                                                   filled(QSize(32, 32), Qt::blue)})));

        QVERIFY(vel::LoadPictureInto(rig.engine, pic, file("b.bmp")));
        QCOMPARE(pic->size(), QSize(12, 8));
        QCOMPARE(at(pic->grab().toImage(), 6, 4), kBlue);

        QVERIFY(vel::LoadPictureInto(rig.engine, pic, file("j.jpg")));
        QCOMPARE(pic->size(), QSize(16, 16));
        QVERIFY(near(at(pic->grab().toImage(), 8, 8), kRed));

        QVERIFY(vel::LoadPictureInto(rig.engine, pic, file("g.gif")));
        QCOMPARE(pic->size(), QSize(2, 1));
        QCOMPARE(at(pic->grab().toImage(), 0, 0), kRed);
        QCOMPARE(at(pic->grab().toImage(), 1, 0), kBlue);

        // An icon file with a size word gives that size; without, the file's picture.
        QVERIFY(vel::LoadPictureInto(rig.engine, pic, file("i.ico") + QStringLiteral(",0,小")));
        QCOMPARE(pic->size(), QSize(16, 16));
        QCOMPARE(at(pic->grab().toImage(), 8, 8), kRed);
        QVERIFY(vel::LoadPictureInto(rig.engine, pic, file("i.ico") + QStringLiteral(",0,大")));
        QCOMPARE(pic->size(), QSize(32, 32));
        QCOMPARE(at(pic->grab().toImage(), 20, 20), kBlue);
        QVERIFY(vel::LoadPictureInto(rig.engine, pic, file("i.ico")));
        QVERIFY(rig.ui.errors.isEmpty());

        QVERIFY(!vel::LoadPictureInto(rig.engine, pic, file("none.bmp")));
        QCOMPARE(rig.engine.errorNumber, 201);
        QVERIFY(writeFile(file("bad.bmp"), "not a bitmap"));
        QVERIFY(!vel::LoadPictureInto(rig.engine, pic, file("bad.bmp")));
        // The file exists but holds no bitmap, which gives 999 rather than 201.
        QCOMPARE(rig.engine.errorNumber, 999);
    }

    void loadsIconsFromPrograms() {
        Rig rig;
        QWidget* pic = rig.objects.addPicture(QStringLiteral("絵1"), QRect(0, 0, 10, 10));
        const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
        QList<QList<QImage>> groups;
        for (const QColor& c : colours)
            groups.append({filled(QSize(32, 32), c), filled(QSize(16, 16), c.darker())});
        QVERIFY(writeFile(file("prog.exe"), programWithIcons(groups)));
        // The third icon, small: 16 × 16 of the third group's small image.
        QVERIFY(vel::LoadPictureInto(rig.engine, pic, file("prog.exe") + QStringLiteral(",2,小")));
        QCOMPARE(pic->size(), QSize(16, 16));
        QCOMPARE(at(pic->grab().toImage(), 8, 8), QColor(Qt::blue).darker().rgb());
        // The first icon, large.
        QVERIFY(vel::LoadPictureInto(rig.engine, pic, file("prog.exe")));
        QCOMPARE(pic->size(), QSize(32, 32));
        QCOMPARE(at(pic->grab().toImage(), 8, 8), kRed);
        // A negative index names a group by its resource id.
        QVERIFY(
            vel::LoadPictureInto(rig.engine, pic, file("prog.exe") + QStringLiteral(",-101,大")));
        QCOMPARE(at(pic->grab().toImage(), 8, 8), kGreen);
        QVERIFY(rig.ui.errors.isEmpty());
        // Only three groups exist, so index 7 fails with 999.
        QVERIFY(!vel::LoadPictureInto(rig.engine, pic, file("prog.exe") + QStringLiteral(",7")));
        QCOMPARE(rig.engine.errorNumber, 999);
        QVERIFY(!vel::LoadPictureInto(rig.engine, pic, file("other.dll")));
        QCOMPARE(rig.engine.errorNumber, 201);
        // Starts like a program but has no headers or resources to read.
        QVERIFY(writeFile(file("text.dll"), "MZ but nothing else"));
        QVERIFY(!vel::LoadPictureInto(rig.engine, pic, file("text.dll")));
        QCOMPARE(rig.engine.errorNumber, 999);
    }

    void loadsIntoImageControlsAndWindowsWithoutResizingWindows() {
        Rig rig;
        QLabel* image = rig.objects.addImage(QStringLiteral("イメージ1"));
        QVERIFY(filled(QSize(24, 12), Qt::red).save(file("r.png")));
        QVERIFY(vel::LoadPictureInto(rig.engine, image, file("r.png")));
        // An image control takes the image's size.
        QCOMPARE(image->size(), QSize(24, 12));
        QCOMPARE(at(image->pixmap().toImage(), 3, 3), kRed);
        QVERIFY(vel::LoadPictureInto(rig.engine, rig.objects.window.get(), file("r.png")));
        // A window keeps its 200 × 200 size; the image is drawn at its top-left, so (30,30) beyond
        // the 24 × 12 image stays white.
        QCOMPARE(rig.objects.window->size(), QSize(200, 200));
        QCOMPARE(at(rig.shown(), 3, 3), kRed);
        QCOMPARE(at(rig.shown(), 30, 30), kWhite);
    }

    void shapedWindowLeavesOutTheTopLeftColour() {
        Rig rig;
        rig.run(QStringLiteral("色は、赤\n50，50から100，60で塗りつぶして四角形"));
        // The top-left pixel is white, so every white pixel is left out, leaving the rectangle
        // from (50,50) to (150,110).
        const QRegion region = vel::ShapeWindowFromPicture(rig.engine, rig.objects.window.get());
        QVERIFY(region.contains(QPoint(50, 50)));
        QVERIFY(region.contains(QPoint(150, 110)));
        QVERIFY(!region.contains(QPoint(49, 50)));
        QVERIFY(!region.contains(QPoint(151, 80)));
        QVERIFY(!region.contains(QPoint(0, 0)));
        // The returned region is also set as the window's mask.
        QCOMPARE(rig.objects.window->mask(), region);
        // A picture of one colour gives no outline and leaves the window alone.
        Rig plain;
        QVERIFY(vel::ShapeWindowFromPicture(plain.engine, plain.objects.window.get()).isEmpty());
        QVERIFY(plain.objects.window->mask().isEmpty());
    }

    void transparentLayersLeaveTheirTopLeftColourOut() {
        Rig rig;
        QWidget* base = rig.objects.addPicture(QStringLiteral("絵1"), QRect(0, 0, 40, 40));
        QWidget* layer = rig.objects.addPicture(QStringLiteral("絵2"), QRect(50, 0, 40, 40));
        QWidget* dest = rig.objects.addPicture(QStringLiteral("絵3"), QRect(100, 0, 40, 40));
        // 絵1 is red over its whole 40 × 40 area.
        rig.run(QStringLiteral("場所は、絵1\n色は、赤\n0，0から40，40で塗りつぶして四角形"));
        // 絵2 is white with a blue square from (10,10) to (15,15); white is its top-left colour.
        rig.run(QStringLiteral("場所は、絵2\n色は、青\n10，10から5，5で塗りつぶして四角形"));
        // A list of one item changes nothing.
        rig.run(QStringLiteral("絵1を絵3で透過処理"));
        QCOMPARE(at(dest->grab().toImage(), 20, 20), kWhite);
        rig.run(QStringLiteral("絵1と絵2を絵3で透過処理"));
        QImage img = dest->grab().toImage();
        QCOMPARE(at(img, 12, 12), kBlue);
        // The layer's white was left out, so the red base shows through it.
        QCOMPARE(at(img, 30, 30), kRed);  // the white of the layer was left out
        // A layer placed with ＝: drawn at that offset.
        rig.run(QStringLiteral("絵1と絵2＝２０，０を絵3で透過処理"));
        img = dest->grab().toImage();
        // Offset by 20 across, the blue square moves to x 30 to 35, and red shows at (12,12) where
        // it used to be.
        QCOMPARE(at(img, 32, 12), kBlue);
        QCOMPARE(at(img, 12, 12), kRed);
        QVERIFY(rig.ui.errors.isEmpty());
        // A missing layer is reported, and the whole statement ends with error 999.
        rig.run(QStringLiteral("絵1と絵9を絵3で透過処理"));
        QCOMPARE(rig.engine.errorNumber, 999);
        // The pointers are kept only to create the pictures; these lines silence unused-variable
        // warnings.
        Q_UNUSED(base);
        Q_UNUSED(layer);
    }

    void pictureCopyWithRegionsAndTheClipboard() {
        Rig rig;
        rig.objects.addPicture(QStringLiteral("絵1"), QRect(0, 0, 40, 40));
        QWidget* dest = rig.objects.addPicture(QStringLiteral("絵2"), QRect(50, 0, 80, 80));
        // Red from (10,10) to (20,20) on a white 40 × 40 source.
        rig.run(QStringLiteral("場所は、絵1\n色は、赤\n10，10から10，10で塗りつぶして四角形"));
        // The whole source at the destination's corner.
        rig.run(QStringLiteral("絵1を絵2へ画像コピー"));
        QImage img = dest->grab().toImage();
        QCOMPARE(at(img, 15, 15), kRed);
        QCOMPARE(at(img, 5, 5), kWhite);
        // A region of the source at a place of the destination, then stretched.
        rig.run(QStringLiteral("絵1の10，10から11，11を絵2の50，50へ画像コピー"));
        img = dest->grab().toImage();
        QCOMPARE(at(img, 50, 50), kRed);
        QCOMPARE(at(img, 60, 60), kRed);
        QCOMPARE(at(img, 62, 62), kWhite);
        // The 5 × 5 source region is stretched into a 40 × 40 box at (0,40), so red fills it from
        // (1,41) to (38,78).
        rig.run(QStringLiteral("絵1の10，10から5，5を絵2の0，40から40，40へ画像コピー"));
        img = dest->grab().toImage();
        QCOMPARE(at(img, 1, 41), kRed);
        QCOMPARE(at(img, 38, 78), kRed);
        // Through the clipboard.
        QGuiApplication::clipboard()->clear();
        rig.run(QStringLiteral("絵1をクリップボードへ画像コピー"));
        const QImage clip = QGuiApplication::clipboard()->image();
        QCOMPARE(clip.size(), QSize(40, 40));
        QCOMPARE(at(clip, 15, 15), kRed);
        QWidget* third = rig.objects.addPicture(QStringLiteral("絵3"), QRect(0, 100, 5, 5));
        rig.run(QStringLiteral("クリップボードを絵3へ画像コピー"));
        // Copying from the clipboard resizes the 5 × 5 picture to the 40 × 40 image.
        QCOMPARE(third->size(), QSize(40, 40));
        QCOMPARE(at(third->grab().toImage(), 15, 15), kRed);
        // A size of nothing is a wrong number.
        rig.run(QStringLiteral("絵1の0，0から0，10を絵2へ画像コピー"));
        QVERIFY(rig.ui.errors.last().startsWith(QStringLiteral("数値が正しくありません")));
    }
};

QTEST_MAIN(GraphicsPicturesTest)
#include "graphics_pictures_test.moc"
