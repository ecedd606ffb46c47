// The window-system side of the data statements and system items: the current
// window's background, the application-wide pointer, list-box prefix search
// and undo in text boxes.
#include "statements/desktop_items.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "objects/objects.h"

namespace vel {

namespace {

class QtDesktopItems : public DesktopItems {
  public:
    explicit QtDesktopItems(Engine& e) : engine_(e) {}

    Kind kindOf(QObject* o) override {
        if (qobject_cast<QListWidget*>(o)) return Kind::ListBox;
        if (qobject_cast<QLineEdit*>(o) || qobject_cast<QPlainTextEdit*>(o) ||
            qobject_cast<QTextEdit*>(o))
            return Kind::TextBox;
        return Kind::Other;
    }

    // Through the window's own property, so that reading "背景" afterwards and
    // the window's palette agree.
    void setWindowBackground(const QString& rawColour) override {
        ObjectModel* model = ObjectModel::of(engine_);
        QObject* window = engine_.objects().currentWindow();
        if (!model || !window) return;
        model->setProperty(window, QStringLiteral("背景"), rawColour,
                           engine_.evaluateValue(rawColour), 0);
    }

    void setApplicationCursor(const QString& value) override {
        std::optional<QCursor> cursor = cursorFor(value);
        // One override of ours at a time: a new pointer replaces the last.
        if (overridden_) QGuiApplication::restoreOverrideCursor();
        overridden_ = cursor.has_value();
        if (cursor) QGuiApplication::setOverrideCursor(*cursor);
    }

    void selectByPrefix(QObject* o, const QString& text) override {
        auto* list = qobject_cast<QListWidget*>(o);
        if (!list) return;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
                list->setCurrentRow(i);
                return;
            }
        }
        list->clearSelection();
        list->setCurrentRow(-1);
    }

    bool undoEdit(QObject* o) override {
        if (auto* line = qobject_cast<QLineEdit*>(o)) {
            line->undo();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(o)) {
            plain->undo();
        } else if (auto* rich = qobject_cast<QTextEdit*>(o)) {
            rich->undo();
        } else {
            return false;
        }
        return true;
    }

  private:
    // The rule of the per-object pointer: a number, a name of table 207, else a
    // picture file; nullopt means the standard pointer.
    std::optional<QCursor> cursorFor(const QString& value) {
        int n = 0;
        if (isNumeric(value)) {
            n = static_cast<int>(toNumber(value));
        } else if (const QString named = engine_.vocabulary().tableValue(207, value);
                   !named.isEmpty()) {
            n = named.toInt();
        } else if (value.size() > 3) {
            const QPixmap picture(normalisePath(value));
            if (!picture.isNull()) return QCursor(picture);
        }
        if (n == 0) return std::nullopt;
        return QCursor(cursorShape(n));
    }

    Engine& engine_;
    bool overridden_ = false;
};

}  // namespace

void installDesktopItems(Engine& engine) {
    static std::vector<std::unique_ptr<QtDesktopItems>> installed;
    installed.push_back(std::make_unique<QtDesktopItems>(engine));
    setDesktopItems(engine, installed.back().get());
}

}  // namespace vel
