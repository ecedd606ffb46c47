/*
 * Wraps an AudioPlayer as an MCI device. `open` defaults the kind to "wave", `play` keeps an
 * optional end point, and `mode` stops the player once its position reaches that point.
 */
#include "media/mci/wave_device.h"

#include <QFile>

namespace vel::media::mci {

int WaveDevice::open(const OpenRequest& request, QString* detail) {
    if (!QFile::exists(request.element)) return kFileNotFound;
    const QByteArray kind = request.kind.isEmpty() ? QByteArray("wave") : request.kind.toLatin1();
    return player_.openFile(request.element, kind.constData(), AudioEffects{}, detail)
               ? kOk
               : kCannotPlay;
}

void WaveDevice::play(qint64 fromMs, std::optional<qint64> toMs) {
    toMs_ = toMs;
    // A negative `fromMs` plays on from wherever the player stands.
    if (fromMs >= 0) player_.seek(fromMs);
    player_.play();
}

QString WaveDevice::mode() {
    if (toMs_ && player_.state() == AudioPlayer::State::Playing && positionMs() >= *toMs_)
        player_.stop();
    return modeWord(player_.state());
}

qint64 WaveDevice::positionMs() {
    return player_.position();
}

}  // namespace vel::media::mci
