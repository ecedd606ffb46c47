// Data and text statements and the system items they use.
#pragma once

#include "core/vocabulary.h"

namespace vel {

class Engine;

// "検索" on a list variable or a list box (`source` is the "から" operand):
// true when the statement was carried out (or its error reported), false when
// the source is a text box, which belongs to the find dialog.
bool searchDataBranch(Engine& e, const QString& source);
void registerDataHandlers(HandlerTables& t);
// "並び替え".
void registerSortHandlers(HandlerTables& t);

}  // namespace vel
