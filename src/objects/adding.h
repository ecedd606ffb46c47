// Putting content into controls: items of list views, nodes of trees,
// toolbar buttons and the rows of list and combo boxes; removing and clearing
// them; and the Japanese fonts every control shows its text in.
#pragma once

#include <QString>

#include "objects/objects.h"

namespace vel {

class VELListView;
class VELTreeView;
class VELToolbar;

// The run-time kinds this build makes (list view, tree view, toolbar).
bool isBuiltRunTimeKind(const KindEntry& kind);

// How an adding step ended: done, failed with a report already given, or
// failed with nothing reported yet.
enum class AddResult { Added, Reported, Failed };

// One item (first part the text, the others its sub-items), or with `many`
// one item per line (lines holding sub-items) or per part of the text.
AddResult addListViewItems(ObjectModel& m, VELListView* view, const QString& text,
                           const QString& pictureSpec, bool many);
AddResult addTreeNode(ObjectModel& m, VELTreeView* tree, const QString& parentKey,
                      const QString& text, const QString& pictureSpec);
AddResult addToolbarButton(ObjectModel& m, VELToolbar* bar, const QString& caption,
                           const QString& pictureSpec);
// Adds to any object that holds items; 0 on success, -1 when the step failed
// (reported, with error 999 when nothing else reported it).
int addItemTo(ObjectModel& m, QObject* object, const QString& place, const QString& text,
              const QString& pictureSpec, const QString& role);

// «リストビュー１の２を消せ»: item or node n (from 1) of a list view or tree.
void removeRunTimeItem(QObject* object, int n);
// «ツールバー１をクリア»: true when the object was one of these kinds.
bool clearRunTimeControl(ObjectModel& m, QObject* object);

// Maps the font names scripts written on Windows use to installed Japanese
// families and makes the Japanese proportional gothic the default font.
void installJapaneseFonts();

void registerAddingHandlers(HandlerTables& t);

}  // namespace vel
