// Message and input boxes as real Qt dialogs: caption, icon, buttons and the
// answer the script gets.
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "dialogs/message_boxes.h"
#include "startup/handler_groups.h"

namespace {

// Runs `inspect` on the modal dialog as soon as it is open.
void whenModalOpens(std::function<void(QWidget*)> inspect) {
    // Polls every 10 ms for any active modal widget and deletes itself after calling `inspect`
    // once. Call it before the statement that opens the dialog, because that statement blocks
    // until the dialog closes.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            inspect(w);
        }
    });
    timer->start();
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
  private slots:
    // The title comes from the member set in the run before, and the style expression asks for the
    // warning icon with two buttons.
    void questionShowsStyleAndReturnsButton() {
        vel::Engine engine;
        vel::installHandlerGroups(engine);
        vel::QtDialogHost host;
        engine.setUiHost(&host);
        engine.run(QStringLiteral("タイトルは、「題名」"), vel::Engine::accessNumberOfToday(),
                   QString(), false);
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        whenModalOpens([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons().size();
            // Clicking No makes the question return "7".
            box->button(QMessageBox::No)->click();
        });
        const QString answer =
            engine.evaluateValue(QStringLiteral("質問（「続けますか」、警告＋はいといいえ）"));
        QCOMPARE(answer, QStringLiteral("7"));
        QCOMPARE(title, QStringLiteral("題名"));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons, 2);
    }

    // The second argument of the prompt is the text the dialog opens with.
    void inputBoxGivesTypedTextAndCancelGivesNothing() {
        vel::Engine engine;
        vel::installHandlerGroups(engine);
        vel::QtDialogHost host;
        engine.setUiHost(&host);
        engine.run(QString(), vel::Engine::accessNumberOfToday(), QString(), false);
        QString initial;
        whenModalOpens([&](QWidget* w) {
            auto* dialog = qobject_cast<QInputDialog*>(w);
            QVERIFY(dialog);
            initial = dialog->textValue();
            dialog->setTextValue(QStringLiteral("花子"));
            dialog->accept();
        });
        QCOMPARE(engine.evaluateValue(QStringLiteral("入力（「お名前」、「名無し」）")),
                 QStringLiteral("花子"));
        QCOMPARE(initial, QStringLiteral("名無し"));
        // Rejecting the prompt gives the script an empty string.
        whenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        QCOMPARE(engine.evaluateValue(QStringLiteral("入力（「お名前」）")), QString());
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
