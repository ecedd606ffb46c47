// What the data statements keep between statements and runs: the current
// dictionary variable ("辞書") and the settings file ("設定ファイル"). Both start
// empty and keep their values from one run to the next.
#pragma once

#include <QString>

namespace vel {

class Engine;

struct DataState {
    QString dictionaryName;
    QString settingsFile;
};

DataState& dataState(Engine& e);

}  // namespace vel
