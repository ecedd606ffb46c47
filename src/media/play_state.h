// The three states a player or device is in, and the word MCI's
// "status … mode" answers for each.
#pragma once

#include <QString>

namespace vel::media {

enum class PlayState { Stopped, Playing, Paused };

inline QString modeWord(PlayState state) {
    switch (state) {
        case PlayState::Playing:
            return QStringLiteral("playing");
        case PlayState::Paused:
            return QStringLiteral("paused");
        default:
            return QStringLiteral("stopped");
    }
}

}  // namespace vel::media
