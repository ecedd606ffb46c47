#include "statements/data_state.h"

#include <unordered_map>

#include "statements/desktop_items.h"

namespace vel {

namespace {

// Per engine: a process normally has one, tests may build several.
struct EngineData {
    DataState state;
    DesktopItems* desktop = nullptr;
};

EngineData& dataOf(Engine& e) {
    static std::unordered_map<const Engine*, EngineData> all;  // references stay valid
    return all[&e];
}

}  // namespace

DataState& dataState(Engine& e) {
    return dataOf(e).state;
}

void setDesktopItems(Engine& e, DesktopItems* items) {
    dataOf(e).desktop = items;
}

DesktopItems* desktopItems(Engine& e) {
    return dataOf(e).desktop;
}

}  // namespace vel
