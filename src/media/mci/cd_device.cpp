// Audio CDs and disc images.
#include "media/mci/cd_device.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "media/mci/cdio_api.h"

namespace vel::media::mci {

namespace {

// The device mounted at a folder, from the kernel's mount table.
QString deviceMountedAt(const QString& folder) {
    QFile mounts(QStringLiteral("/proc/mounts"));
    if (!mounts.open(QIODevice::ReadOnly)) return QString();
    // canonicalPath resolves links and relative parts so the folder can match the mount point as
    // the table spells it.
    const QString want = QDir(folder).canonicalPath();
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // Each line holds a device, a mount point and more fields; the first field of the first
        // matching line is returned.
        if (f.size() > 1 && QString::fromLocal8Bit(f[1]) == want)
            return QString::fromLocal8Bit(f[0]);
    }
    return QString();
}

QString defaultDrive() {
    const QString set = qEnvironmentVariable("VELMORA_CDROM");
    if (!set.isEmpty()) return set;
    // libcdio hands back a malloc'd string that the caller frees; free(nullptr) does nothing.
    char* device = cdio().cdio_get_default_device(nullptr);
    const QString d = device ? QString::fromLocal8Bit(device) : QString();
    free(device);
    return d;
}

}  // namespace

QString cdSourceFor(const QString& given) {
    QString drive = given;
    if (drive.isEmpty()) drive = defaultDrive();
    // "D:" and "D" name the same drive.
    if (drive.endsWith(u':')) drive.chop(1);
    if (drive.isEmpty()) return QString();
    if (drive.size() == 1 && drive[0].isLetter()) {
        // Letters name the machine's CD drives in order from D.
        const int index = drive[0].toUpper().unicode() - u'D';
        char** devices = cdio().cdio_get_devices(DRIVER_DEVICE);
        QString found;
        for (int i = 0; devices && devices[i]; ++i)
            if (i == index) found = QString::fromLocal8Bit(devices[i]);
        cdio().cdio_free_device_list(devices);
        return found;
    }
    // A folder stands for the disc mounted there; anything else must be an existing path, such as
    // a device node or an image.
    if (QFileInfo(drive).isDir()) return deviceMountedAt(drive);
    return QFileInfo::exists(drive) ? drive : QString();
}

bool CdDevice::readToc() {
    tracks_.clear();
    CdIo_t* cd = cdio().cdio_open(QFile::encodeName(source_).constData(), DRIVER_UNKNOWN);
    if (!cd) return false;
    const track_t first = cdio().cdio_get_first_track_num(cd);
    const track_t count = cdio().cdio_get_num_tracks(cd);
    if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
        // Track times come from sector numbers at 75 sectors a second, and the last track ends at
        // the lead-out.
        for (track_t t = first; t < first + count; ++t) {
            const lsn_t start = cdio().cdio_get_track_lsn(cd, t);
            const lsn_t end = cdio().cdio_get_track_lsn(
                cd, t + 1 < first + count ? t + 1 : CDIO_CDROM_LEADOUT_TRACK);
            // Example: a track from sector 150 to 13650 starts at 2000 ms and lasts 180000 ms.
            tracks_.push_back({qint64(start) * 1000 / 75, qint64(end - start) * 1000 / 75});
        }
    }
    cdio().cdio_destroy(cd);
    // Even a disc whose track numbers cannot be read counts as opened, with no tracks, and
    // mediaPresent then reports no disc.
    return true;
}

int CdDevice::open(const OpenRequest& request, QString* detail) {
    // libcdio could not be loaded: `missing` holds the reason.
    if (!cdio().missing.isEmpty()) {
        if (detail) *detail = cdio().missing;
        return kNoCdDrive;
    }
    source_ = cdSourceFor(request.element);
    if (source_.isEmpty() || !readToc()) return kNoCdDrive;
    return kOk;
}

// Plays a track from an offset inside it; the player holds one track at a time.
bool CdDevice::startTrack(int track, qint64 offsetMs) {
    // The player is reopened only when the track changes or after it was closed, for example by a
    // door move; otherwise it seeks within the loaded track.
    if (track != track_ || !player_.isOpen()) {
        if (!player_.openCdTrack(source_, track, "cd", nullptr)) return false;
        track_ = track;
    }
    player_.seek(offsetMs);
    player_.play();
    return true;
}

void CdDevice::play(qint64 fromMs, std::optional<qint64> toMs) {
    if (tracks_.empty() || doorOpen_) return;
    toMs_ = toMs;
    // fromMs is -1 when play has no "from", so play continues from the current position; a
    // position at or past the disc's end wraps to the first track's start.
    qint64 at = fromMs >= 0 ? fromMs : positionMs();
    if (at >= lengthMs()) at = tracks_.front().startMs;
    int t = 1;
    // Picks the last track that starts at or before `at`. With starts at 0, 2000 and 5000 ms, `at`
    // = 3000 gives track 2 at offset 1000.
    for (size_t i = 0; i < tracks_.size(); ++i)
        if (at >= tracks_[i].startMs) t = int(i) + 1;
    playing_ = startTrack(t, at - tracks_[t - 1].startMs);
}

void CdDevice::seek(qint64 ms) {
    // Stopping first clears playing_, so mode() will not advance to another track.
    stop();
    if (tracks_.empty()) return;
    int t = 1;
    for (size_t i = 0; i < tracks_.size(); ++i)
        if (ms >= tracks_[i].startMs) t = int(i) + 1;
    // The track is loaded and positioned, then stopped, so a seek leaves the disc stopped at the
    // new spot.
    if (startTrack(t, ms - tracks_[t - 1].startMs)) player_.stop();
}

QString CdDevice::mode() {
    if (doorOpen_) return QStringLiteral("open");
    if (tracks_.empty()) return QStringLiteral("not ready");
    // Only a call to mode() notices that a track has ended and starts the next one, so the disc
    // plays through only while someone keeps asking for the mode.
    if (playing_ && player_.state() == AudioPlayer::State::Stopped) {
        // A track ended: the disc plays on with the next one.
        if (track_ < int(tracks_.size()))
            startTrack(track_ + 1, 0);
        else
            playing_ = false;
    }
    // The "to" limit is also checked only here, so playback stops at the first mode query past it.
    if (playing_ && toMs_ && positionMs() >= *toMs_) stop();
    return modeWord(player_.state());
}

qint64 CdDevice::positionMs() {
    // With no track loaded, the position is the first track's start, or 0 when there is no disc.
    if (track_ == 0 || tracks_.empty()) return tracks_.empty() ? 0 : tracks_.front().startMs;
    return tracks_[track_ - 1].startMs + player_.position();
}

bool CdDevice::setDoor(bool open) {
    CdIo_t* cd = cdio().cdio_open(QFile::encodeName(source_).constData(), DRIVER_UNKNOWN);
    if (!cd) return false;
    // Disc images have no tray, so r stays unsupported and the call returns false.
    const bool image = cdio().cdio_get_driver_id(cd) == DRIVER_BINCUE ||
                       cdio().cdio_get_driver_id(cd) == DRIVER_CDRDAO ||
                       cdio().cdio_get_driver_id(cd) == DRIVER_NRG;
    driver_return_code_t r = DRIVER_OP_UNSUPPORTED;
    if (!image)
        r = open ? cdio().cdio_eject_media(&cd)
                 : cdio().cdio_close_tray(QFile::encodeName(source_).constData(), nullptr);
    if (cd) cdio().cdio_destroy(cd);
    if (r != DRIVER_OP_SUCCESS) return false;
    // Once the tray has moved, the loaded track no longer applies; closing the tray rereads the
    // table of contents, which is empty when no disc was inserted.
    player_.close();
    track_ = 0;
    doorOpen_ = open;
    if (!open) readToc();
    return true;
}

}  // namespace vel::media::mci
