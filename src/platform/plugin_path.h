// Velmora's own plugins: parts whose libraries are large and seldom needed,
// loaded when a script first uses them instead of at every start.
#pragma once

#include <QString>

namespace vel {

// The plugin file `name` beside the executable (the build folder), one folder
// up (tests run from a folder of their own in it), in the library folder
// beside the executable's (an installed package, whatever prefix the build was
// configured with) or in the configured install folder; never a folder the
// environment or the current folder names. Empty when it is in none of them.
QString velmoraPluginPath(const char* name);

// The plugin's entry point `symbol`, or null with the reason in `problem`.
// `shareSymbols`: what the plugin defines is seen by the plugins loaded after
// it (the window layer's, whose own plugins build on it).
void* velmoraPluginEntry(const char* name, const char* symbol, QString* problem,
                         bool shareSymbols = false);

}  // namespace vel
