#include "statements/data_state.h"

#include <unordered_map>

#include "core/engine.h"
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
    // The window layer installs them; it may still be to load.
    if (!dataOf(e).desktop) e.provideHandlers();
    return dataOf(e).desktop;
}

}  // namespace vel
