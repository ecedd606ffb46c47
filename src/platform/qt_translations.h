// Qt's own texts (the buttons and labels of its dialogs) in the user's language.
#pragma once

#include <QCoreApplication>

namespace vel {

// Loads Qt's translation for the system locale, when one is installed.
void installQtTranslations(QCoreApplication& app);

}  // namespace vel
