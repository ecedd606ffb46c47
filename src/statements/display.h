#pragma once

#include "core/vocabulary.h"

namespace vel {

// "表示", "報告" and the functions "質問" and "入力".
void registerDisplayHandlers(HandlerTables& t);

}  // namespace vel
