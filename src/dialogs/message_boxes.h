// Message and input boxes as Qt dialogs, with the style's icon and buttons.
#pragma once

#include "core/engine.h"

namespace vel {

class QtDialogHost : public UiHost {
  public:
    int messageBox(const QString& text, const QString& title, int style) override;
    int errorBox(const QString& text, const QString& title, int style) override;
    bool inputBox(const QString& prompt, const QString& title, const QString& initial,
                  QString* answer) override;
    void processEvents() override;
    void setApplicationTitle(const QString& title) override;
};

}  // namespace vel
