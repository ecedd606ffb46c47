// MP3 stream information and tags through TagLib.
#include "media/audio/mp3_tags.h"

#include <taglib/fileref.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace vel::media {

namespace {

// Both directions go through wide strings, so text passes between Qt and TagLib in any script.
QString fromTag(const TagLib::String& s) {
    return QString::fromStdWString(s.toWString());
}

TagLib::String toTag(const QString& s) {
    return TagLib::String(s.toStdWString());
}

// ID3v1 texts in the system code page rather than Latin-1, converted by the
// program's own code page functions.
class CodePageHandler : public TagLib::ID3v1::StringHandler {
  public:
    explicit CodePageHandler(const AudioHost& host)
        : from_(host.fromCodePage), to_(host.toCodePage) {}
    // Cuts the field at its first NUL, decodes the rest through the host's code page and trims the
    // padding. For example, the bytes of Song followed by NULs give Song.
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        const QByteArray bytes(data.data(), int(data.size()));
        return toTag(from_(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')))
                         .trimmed());
    }
    TagLib::ByteVector render(const TagLib::String& s) const override {
        const QByteArray bytes = to_(fromTag(s));
        return TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()));
    }

  private:
    QString (*from_)(const QByteArray&);
    QByteArray (*to_)(const QString&);
};

// An MPEG audio file has a frame header (sync bits) near its start or after an
// ID3v2 tag.
bool looksLikeMpegAudio(TagLib::MPEG::File& f) {
    return f.isValid() && f.audioProperties() && f.firstFrameOffset() >= 0 &&
           f.audioProperties()->sampleRate() > 0;
}

}  // namespace

void useCodePageForId3v1(const AudioHost& host) {
    // Both statics are built on the first call only, so hosts given later have no effect. The
    // handler is static, so the pointer given to TagLib stays valid for the whole process.
    static CodePageHandler handler(host);
    static const bool set = [] {
        TagLib::ID3v1::Tag::setStringHandler(&handler);
        // New ID3v2 text frames are written in UTF-8.
        TagLib::ID3v2::FrameFactory::instance()->setDefaultTextEncoding(TagLib::String::UTF8);
        return true;
    }();
    (void)set;
}

Mp3Error readTagLibMp3Info(const QString& path, Mp3Info* info) {
    // These checks tell errors 1 and 3 apart before TagLib opens the file.
    if (!QFileInfo::exists(path)) return kMp3Missing;
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) return kMp3Unreadable;
    probe.close();
    TagLib::MPEG::File f(QFile::encodeName(path).constData());
    if (!looksLikeMpegAudio(f)) return kMp3NotMpeg;
    Mp3Info i;
    i.file = path;
    const TagLib::MPEG::Properties* p = f.audioProperties();
    i.channels = p->channels();
    i.bitRate = p->bitrate();
    i.sampleRate = p->sampleRate();
    i.seconds = p->lengthInSeconds();
    TagLib::Tag* tag = nullptr;
    // ID3v2 wins when both tags exist. With neither tag, the text fields stay empty and genre
    // stays 255.
    if (f.hasID3v2Tag())
        tag = f.ID3v2Tag();
    else if (f.hasID3v1Tag())
        tag = f.ID3v1Tag();
    if (tag) {
        i.title = fromTag(tag->title());
        i.artist = fromTag(tag->artist());
        i.album = fromTag(tag->album());
        i.comment = fromTag(tag->comment());
        // A year of 0 reads as an empty string.
        i.year = tag->year() ? QString::number(tag->year()) : QString();
        const QString genre = fromTag(tag->genre());
        // The genre name becomes its ID3v1 list number, which writeTagLibMp3Tags turns back into a
        // name.
        const int number = TagLib::ID3v1::genreIndex(toTag(genre));
        i.genre = number;
    }
    *info = i;
    return kMp3Ok;
}

bool writeTagLibMp3Tags(const QString& path, const Mp3Info& info) {
    const QFileInfo where(path);
    // The copy is made in the file's own directory so that the final rename stays on one file
    // system.
    QTemporaryFile copy(where.absolutePath() + QStringLiteral("/.velmora-tag-XXXXXX"));
    if (!copy.open()) return false;
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly)) return false;
    // Kept so it can be restored on the renamed copy, which otherwise keeps the temporary file's
    // permissions.
    const QFile::Permissions permissions = original.permissions();
    copy.write(original.readAll());
    if (!copy.flush()) return false;
    copy.close();
    {
        // The scope closes TagLib's handle on the copy before the rename.
        TagLib::MPEG::File f(QFile::encodeName(copy.fileName()).constData());
        if (!f.isValid()) return false;
        const bool hadV1 = f.hasID3v1Tag();
        // Always writes an ID3v2 tag, creating one if needed. An ID3v1 tag is updated only if the
        // file already had one.
        for (TagLib::Tag* tag : {static_cast<TagLib::Tag*>(f.ID3v2Tag(true)),
                                 hadV1 ? static_cast<TagLib::Tag*>(f.ID3v1Tag()) : nullptr}) {
            if (!tag) continue;
            // Each text field is cut to 128 characters.
            tag->setTitle(toTag(info.title.left(128)));
            tag->setArtist(toTag(info.artist.left(128)));
            tag->setAlbum(toTag(info.album.left(128)));
            tag->setComment(toTag(info.comment.left(128)));
            // A year that is not a number is written as 0.
            tag->setYear(info.year.toUInt());
            // A genre of 255 or more clears the genre.
            tag->setGenre(info.genre < 255 ? TagLib::ID3v1::genre(info.genre) : TagLib::String());
        }
        const int tags = TagLib::MPEG::File::ID3v2 | (hadV1 ? TagLib::MPEG::File::ID3v1 : 0);
        // StripNone keeps any other tags the file carries, and ID3v2 is written as version 2.4.
        if (!f.save(tags, TagLib::File::StripNone, TagLib::ID3v2::v4)) return false;
    }
    // Until this rename succeeds the original is untouched. On any earlier return the copy is
    // removed when it goes out of scope.
    if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return false;
    // The copy's name now belongs to the tagged file, so it must not be deleted at destruction.
    copy.setAutoRemove(false);
    QFile::setPermissions(path, permissions);
    return true;
}

}  // namespace vel::media
