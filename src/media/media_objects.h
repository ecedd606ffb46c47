// The media pseudo-objects ("メディア", "ＭＩＤＩ", "ＣＤ", "ＭＰ３", "ビデオ"
// and their other spellings) for the property layer.
#pragma once

#include <QString>
#include <optional>

namespace vel {
class Engine;
}

namespace vel::media {

bool isMediaObject(const QString& name);

// Reads or writes «object の word»: nullopt when `name` is no media
// pseudo-object, else the read value (empty after a write). `value` is the
// unevaluated text of a write.
std::optional<QString> mediaPropertyAccess(Engine& e, bool get, const QString& name,
                                           const QString& word, const QString& value);

}  // namespace vel::media
