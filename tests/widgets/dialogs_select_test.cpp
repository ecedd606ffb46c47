// The selection window's dialogs as real Qt dialogs: a script runs in-process,
// the test finds the open dialog, types and clicks in it, and checks the
// members the script reads afterwards.
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "dialogs/comdlg.h"
#include "dialogs/find_replace.h"
#include "objects_harness.h"
#include "platform/qt_translations.h"

using vel::testing::Runtime;

namespace {

// Types text as key events, one per character (QTest::keyClicks knows ASCII
// only).
void typeText(QWidget* w, const QString& text) {
    // Each character goes out as a synchronous press and release with Key_unknown and the
    // character as the event text, so a QLineEdit inserts it whatever the keyboard layout; the key
    // code alone would insert nothing.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Answers the modal dialogs of one statement as they open: file dialogs get
// the next name typed and accepted (no name left: cancelled), message boxes
// the next answer. Records what it saw.
class DialogDriver : public QObject {
  public:
    // File names still to type, taken from the front, one per file dialog seen; once it is empty,
    // the next file dialog is rejected, which the script reads as a cancel.
    QStringList names;
    // Answers for message boxes, taken from the front; an empty list answers No, so a box the test
    // did not plan for still closes.
    QList<QMessageBox::StandardButton> answers;
    // boxTexts gets the text of every message box seen, so its size counts the questions asked;
    // nameFilters is copied from the first file dialog only, together with title.
    QStringList boxTexts, nameFilters;
    // Title of the first file dialog seen; later dialogs leave it alone because it is no longer
    // empty.
    QString title;
    // A one-shot handler: tick clears it before running it, so a dialog still active on the next
    // ticks is handled only once.
    std::function<void(QDialog*)> other;  // any other dialog

    // The 15 ms poll starts at construction and ends with the driver. Create the driver before the
    // statement that opens a dialog, because the statement returns only once its dialog is closed.
    DialogDriver() {
        connect(&timer_, &QTimer::timeout, this, &DialogDriver::tick);
        timer_.start(15);
    }

  private:
    // QMessageBox and QFileDialog are QDialogs too, so they are tested first; with the generic
    // branch first, they would reach `other`. When no modal widget is active, the tick does
    // nothing.
    void tick() {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxTexts << box->text();
            const auto answer = answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
            // When the box has no button for that answer, nothing is clicked and the next tick
            // sees the same box again.
            if (QAbstractButton* b = box->button(answer)) later(b, "click");
        } else if (auto* d = qobject_cast<QFileDialog*>(w)) {
            answerFileDialog(d);
        } else if (auto* d = qobject_cast<QDialog*>(w); d && other) {
            // The handler is moved out before it runs and is given its own zero-delay shot with
            // the dialog as context, so it runs outside this slot and is dropped if the dialog is
            // gone by then.
            auto act = std::exchange(other, nullptr);
            QTimer::singleShot(0, d, [act, d] { act(d); });
        }
    }
    // After an overwrite or create question is answered No, the same dialog comes up again and
    // takes the next name. With no name left it is rejected, as the 'save cancelled at the
    // overwrite question' row expects.
    void answerFileDialog(QFileDialog* d) {
        if (title.isEmpty()) {
            title = d->windowTitle();
            nameFilters = d->nameFilters();
        }
        if (names.isEmpty()) {
            later(d, "reject");
            return;
        }
        // These object names belong to the widgets Qt builds for its own file dialog. On failure
        // QVERIFY returns from this function, so nothing is pressed and the dialog stays open.
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(edit && buttons);
        edit->selectAll();  // typing replaces what the dialog shows
        const QString name = names.takeFirst();
        // Several quoted names are pasted at once: typed one character at a
        // time, the dialog's completion would rewrite them half-way.
        if (name.startsWith(u'"'))
            edit->insert(name);
        else
            typeText(edit, name);
        // Save dialogs are confirmed with Save and every other file dialog, folder selection
        // included, with Open.
        QPushButton* ok =
            buttons->button(d->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                       : QDialogButtonBox::Open);
        // A name the dialog refuses leaves its button disabled: cancel then.
        if (ok->isEnabled())
            later(ok, "click");
        else
            later(d, "reject");
    }
    // A click or close that may open a nested dialog runs after this tick:
    // a timer does not fire again while its own slot runs.
    static void later(QObject* o, const char* method) {
        // The call is queued and looked up by name, so `method` must be a slot or invokable, as
        // click and reject are.
        QMetaObject::invokeMethod(o, method, Qt::QueuedConnection);
    }
    // Kept as a member so polling stops when the driver leaves scope at the end of a test.
    QTimer timer_;
};

// Performs `act` on the find dialog as soon as it is shown.
void whenFindDialogOpens(std::function<void(vel::FindReplaceDialog*)> act) {
    // The timer lives on the heap and deletes itself once it finds the dialog; if no find dialog
    // ever shows, it keeps polling every 15 ms for the rest of the run.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<vel::FindReplaceDialog*>(w);
            // The visibility check passes over a closed find dialog that is still among the
            // top-level widgets, so a later call waits for the next one that is shown.
            if (d && d->isVisible()) {
                // Stopped before `act` runs, because `act` clicks buttons and may run statements
                // that process events, and a live timer could fire again and call `act` a second
                // time.
                timer->stop();
                timer->deleteLater();
                act(d);
                return;
            }
        }
    });
    timer->start(15);
}

// Replaces the two characters backslash and n in test data with CR LF; for example the row text
// ab\nab\nab becomes ab, CR LF, ab, CR LF, ab.
QString crlf(QString s) {
    return s.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
}

}  // namespace

// Every file the tests use lives in one temporary folder that is also the current directory, so
// names typed into file dialogs are relative to it.
class DialogSelectTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir files_;
    // Absolute path of a name in the temporary folder, the form the script's file name members
    // hold.
    QString path(const QString& name) const { return files_.path() + u'/' + name; }
    // Writes a one-byte file; if it cannot be opened, QVERIFY fails the calling test.
    void makeFile(const QString& name) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Reads a member of the selection window as the script sees it, with the member word appended
    // to the object's name.
    QString member(Runtime& rt, const QString& word) {
        return rt.value(QStringLiteral("選択ウィンドウの") + word);
    }

  private slots:
    // The two existing files are what the open and overwrite rows find; fileDialogs later checks
    // that a dialog has left the current directory unchanged.
    void initTestCase() {
        QVERIFY(files_.isValid());
        makeFile(QStringLiteral("ある.txt"));
        makeFile(QStringLiteral("もう一つ.txt"));
        QVERIFY(QDir::setCurrent(files_.path()));
    }

    // Per row: the dialog statement, an optional options expression (empty means not set), the
    // names typed per dialog opening, the message box answers, the expected newline-separated
    // relative names (empty when cancelled), the cancel flag, and how many message boxes appear.
    void fileDialogs_data() {
        QTest::addColumn<QString>("operand");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("questions");
        using B = QMessageBox::StandardButton;
        QTest::newRow("open an existing file")
            << "開くファイル"
            << "" << QStringList{"ある.txt"} << QList<B>{} << "ある.txt" << false << 0;
        QTest::newRow("open cancelled") << "開くファイル"
                                        << "" << QStringList{} << QList<B>{} << "" << true << 0;
        QTest::newRow("open refuses a missing file")
            << "開くファイル"
            << "既存ファイル名のみ" << QStringList{"ない.txt"} << QList<B>{} << "" << true << 0;
        QTest::newRow("open without the existing rule takes a new name")
            << "開くファイル"
            << "読み取り専用チェック非表示" << QStringList{"ない.txt"} << QList<B>{} << "ない.txt"
            << false << 0;
        // The confirm-create option asks before accepting a name that does not exist; answered
        // Yes, the new name is the result.
        QTest::newRow("create question answered yes")
            << "開くファイル"
            << "新規作成確認" << QStringList{"新しい.txt"} << QList<B>{B::Yes} << "新しい.txt"
            << false << 1;
        // Answered No, the open dialog takes the next queued name, an existing file that needs no
        // question, so one question in all.
        QTest::newRow("create question answered no, then an existing file")
            << "開くファイル"
            << "新規作成確認" << QStringList{"新しい.txt", "ある.txt"} << QList<B>{B::No}
            << "ある.txt" << false << 1;
        // One typed entry holding two quoted names gives two absolute paths, joined by CR LF as
        // fileDialogs builds them.
        QTest::newRow("several files, one path a line")
            << "開くファイル"
            << "複数選択＋既存ファイル名のみ" << QStringList{"\"ある.txt\" \"もう一つ.txt\""}
            << QList<B>{} << "ある.txt\nもう一つ.txt" << false << 0;
        QTest::newRow("save a new file asks nothing")
            << "保存するファイル"
            << "" << QStringList{"保存.txt"} << QList<B>{} << "保存.txt" << false << 0;
        // Two names and two answers: the first overwrite question is refused, the same name is
        // typed again, and the second question is accepted.
        QTest::newRow("save over a file: no, then yes")
            << "保存するファイル"
            << "" << QStringList{"ある.txt", "ある.txt"} << QList<B>{B::No, B::Yes} << "ある.txt"
            << false << 2;
        // After the refused overwrite question no name is left, so the dialog is rejected and the
        // result is empty.
        QTest::newRow("save cancelled at the overwrite question")
            << "保存するファイル"
            << "" << QStringList{"ある.txt"} << QList<B>{B::No} << "" << true << 1;
    }

    // The filter is given in pipe form and must reach the dialog as Qt name filters:
    // 'テキスト|*.txt;*.text' becomes 'テキスト (*.txt *.text)', with the semicolons turned into spaces
    // and the patterns put in parentheses.
    void fileDialogs() {
        QFETCH(QString, operand);
        QFETCH(QString, flags);
        QFETCH(QStringList, names);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(QString, fileName);
        QFETCH(bool, cancelled);
        QFETCH(int, questions);
        Runtime rt;
        rt.run(
            QStringLiteral("選択ウィンドウのフィルタは、「テキスト|*.txt;*.text|すべて|*.*」\n"
                           "選択ウィンドウのタイトルは、「題」"));
        if (!flags.isEmpty())
            rt.exec(QStringLiteral("選択ウィンドウのファイルの詳細設定は、") + flags);
        // The driver must exist before the statement, since only its polling answers the modal
        // dialog.
        DialogDriver driver;
        driver.names = names;
        driver.answers = answers;
        rt.exec(operand + QStringLiteral("を選択"));
        VERIFY_NO_ERRORS(rt);
        QStringList expected;
        // SkipEmptyParts makes a cancelled row's empty fileName an empty list, so the expected
        // member value is the empty string.
        for (const QString& n : fileName.split(u'\n', Qt::SkipEmptyParts)) expected << path(n);
        QCOMPARE(member(rt, QStringLiteral("ファイル名")), expected.join(QStringLiteral("\r\n")));
        // QString::number of a bool gives "1" or "0", the form the member reads.
        QCOMPARE(member(rt, QStringLiteral("キャンセル")), QString::number(cancelled));
        QCOMPARE(driver.boxTexts.size(), questions);
        QCOMPARE(driver.title, QStringLiteral("題"));
        QCOMPARE(driver.nameFilters, (QStringList{QStringLiteral("テキスト (*.txt *.text)"),
                                                  QStringLiteral("すべて (*.*)")}));
        // Whatever options a row set, the flags member reads 0 once the dialog returns.
        QCOMPARE(member(rt, QStringLiteral("フラグ")), QStringLiteral("0"));
        QCOMPARE(member(rt, QStringLiteral("フィルタ")),
                 QStringLiteral("テキスト|*.txt;*.text|すべて|*.*"));
        QCOMPARE(QDir::currentPath(), files_.path());
    }

    // The file name member set to the temporary folder is where the folder dialog starts, so
    // typing the subfolder's bare name selects it.
    void folderDialogEndsWithSlash() {
        Runtime rt;
        rt.run(QString());
        QDir(files_.path()).mkdir(QStringLiteral("中"));
        rt.exec(QStringLiteral("選択ウィンドウのファイル名は、「") + files_.path() +
                QStringLiteral("」"));
        DialogDriver driver;
        driver.names = {QStringLiteral("中")};
        rt.exec(QStringLiteral("フォルダを選択"));
        QCOMPARE(driver.title, QStringLiteral("フォルダを選択してください。"));
        QCOMPARE(member(rt, QStringLiteral("フォルダ名")), path(QStringLiteral("中/")));
        // This driver has no names, so the folder dialog is rejected, the folder name member
        // becomes empty and the cancel flag becomes 1.
        DialogDriver cancel;
        rt.exec(QStringLiteral("フォルダを選択"));
        QCOMPARE(member(rt, QStringLiteral("フォルダ名")), QString());
        QCOMPARE(member(rt, QStringLiteral("キャンセル")), QStringLiteral("1"));
    }

    // The options expression gives flags 3, and with it the dialog opens at the blue set just
    // before.
    void colourDialogStartsAtColourAndKeepsCustomColours() {
        Runtime rt;
        rt.run(
            QStringLiteral("選択ウィンドウの色は、青\n"
                           "選択ウィンドウの色の詳細設定は、初期値設定＋色の作成"));
        QCOMPARE(member(rt, QStringLiteral("フラグ")), QStringLiteral("3"));
        QColor shown;
        DialogDriver driver;
        driver.other = [&](QDialog* d) {
            auto* c = qobject_cast<QColorDialog*>(d);
            QVERIFY(c);
            shown = c->currentColor();
            // Custom colours are shared through QColorDialog's static list, so the one set here is
            // read back after accept.
            QColorDialog::setCustomColor(3, QColor(1, 2, 3));
            c->setCurrentColor(QColor(0x12, 0x34, 0x56));
            c->accept();
        };
        rt.exec(QStringLiteral("色を選択"));
        QCOMPARE(shown, QColor(0, 0, 255));
        QCOMPARE(member(rt, QStringLiteral("色")), QStringLiteral("&h123456"));
        // Custom colours are stored with red in the low byte: QColor(1, 2, 3) becomes 1 + 2*256 +
        // 3*65536 = 0x030201, while the colour member reads in RRGGBB order (&h123456 for 0x12,
        // 0x34, 0x56).
        QCOMPARE(vel::QuComdlg::of(rt.engine)->CustColors[3], 1 + 2 * 256 + 3 * 65536);
        // Slot 0 reads white.
        QCOMPARE(vel::QuComdlg::of(rt.engine)->CustColors[0], 0xFFFFFF);

        DialogDriver cancel;
        cancel.other = [&](QDialog* d) {
            shown = qobject_cast<QColorDialog*>(d)->currentColor();
            d->reject();
        };
        rt.exec(QStringLiteral("色を選択"));
        QCOMPARE(shown, QColor(Qt::black));  // flags went back to 0: no initial colour
        QCOMPARE(member(rt, QStringLiteral("色")), QStringLiteral("&h000000"));
        QCOMPARE(member(rt, QStringLiteral("キャンセル")), QStringLiteral("1"));
    }

    // The starting size, italic flag and fixed-pitch option go from members to the dialog; the
    // chosen font's size, bold, italic and underline come back into members, and the colour member
    // keeps its red.
    void fontDialogStartsFromMembersAndGivesTheChoice() {
        Runtime rt;
        rt.run(
            QStringLiteral("選択ウィンドウのフォント名は、「DejaVu Sans」\n"
                           "選択ウィンドウのフォントサイズは、15\n選択ウィンドウの斜体は、1\n"
                           "選択ウィンドウの色は、赤\n"
                           "選択ウィンドウのフォントの詳細設定は、固定ピッチフォントのみ"));
        QFont shown;
        QFontDialog::FontDialogOptions options;
        DialogDriver driver;
        driver.other = [&](QDialog* d) {
            auto* f = qobject_cast<QFontDialog*>(d);
            QVERIFY(f);
            shown = f->currentFont();
            options = f->options();
            QFont chosen(QStringLiteral("DejaVu Sans"), 21);
            chosen.setBold(true);
            chosen.setUnderline(true);
            f->setCurrentFont(chosen);
            f->accept();
        };
        rt.exec(QStringLiteral("フォントを選択"));
        QCOMPARE(shown.pointSize(), 15);
        QVERIFY(shown.italic());
        QVERIFY(options.testFlag(QFontDialog::MonospacedFonts));
        QCOMPARE(member(rt, QStringLiteral("フォントサイズ")), QStringLiteral("21"));
        QCOMPARE(member(rt, QStringLiteral("太字")), QStringLiteral("1"));
        QCOMPARE(member(rt, QStringLiteral("斜体")), QStringLiteral("0"));
        QCOMPARE(member(rt, QStringLiteral("下線")), QStringLiteral("1"));
        QCOMPARE(member(rt, QStringLiteral("色")), QStringLiteral("&hFF0000"));
        // The font name is only checked to be non-empty, not compared with the requested family.
        QVERIFY(!member(rt, QStringLiteral("フォント名")).isEmpty());
    }

    // The object names below are those of the widgets in Qt's own page setup dialog; a missing one
    // would be a null pointer here.
    void pageSetupChangesThePrinter() {
        Runtime rt;
        rt.run(QString());
        QPrinter& printer = vel::QuComdlg::of(rt.engine)->printer();
        DialogDriver driver;
        driver.other = [&](QDialog* d) {
            QVERIFY(qobject_cast<QPageSetupDialog*>(d));
            auto* size = d->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            auto* units = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
            QVERIFY(size && units);
            // Picks the first page size whose text contains A5.
            size->setCurrentIndex(size->findText(QStringLiteral("A5"), Qt::MatchContains));
            d->findChild<QRadioButton*>(QStringLiteral("landscape"))->click();
            units->setCurrentIndex(0);  // millimetres
            d->findChild<QDoubleSpinBox*>(QStringLiteral("topMargin"))->setValue(20);
            d->findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"))->setValue(15);
            d->accept();
        };
        rt.exec(QStringLiteral("ページ設定を選択"));
        QCOMPARE(member(rt, QStringLiteral("キャンセル")), QStringLiteral("0"));
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        // Margins come back in millimetres and are compared after rounding, so small conversion
        // differences do not fail the test.
        const QMarginsF m = vel::QuComdlg::of(rt.engine)->margins();
        QCOMPARE(qRound(m.top()), 20);
        QCOMPARE(qRound(m.left()), 15);

        // A rejected page setup sets the cancel flag and leaves the margins from the accepted
        // dialog as they were.
        DialogDriver cancel;
        cancel.other = [](QDialog* d) { d->reject(); };
        rt.exec(QStringLiteral("ページ設定を選択"));
        QCOMPARE(member(rt, QStringLiteral("キャンセル")), QStringLiteral("1"));
        QCOMPARE(qRound(vel::QuComdlg::of(rt.engine)->margins().top()), 20);
    }

    // With t = "abc ABC abc" and case ignored, matches start at 0, 4 and 8, so a fourth find finds
    // nothing, shows one message and keeps the 8, 3 selection. With case matched, ABC is skipped
    // and the second find lands on 8.
    void findAndReplace_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("requests");  // f find, r replace, a all
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("messages");
        const QString find = QStringLiteral("「abc」を テキスト１から検索");
        const QString replace = QStringLiteral("「abc」を「x」に テキスト１から置き換え");
        const QString t = QStringLiteral("abc ABC abc");
        QTest::newRow("first") << "テキスト" << t << find << false << "f" << t << 0 << 3 << 0;
        QTest::newRow("second ignoring case")
            << "テキスト" << t << find << false << "ff" << t << 4 << 3 << 0;
        QTest::newRow("second with match case")
            << "テキスト" << t << find << true << "ff" << t << 8 << 3 << 0;
        QTest::newRow("after the last keeps the selection")
            << "テキスト" << t << find << false << "ffff" << t << 8 << 3 << 1;
        QTest::newRow("replace all ignoring case") << "テキスト" << t << replace << false << "a"
                                                   << "x x x" << 0 << 0 << 0;
        QTest::newRow("replace all with match case") << "テキスト" << t << replace << true << "a"
                                                     << "x ABC x" << 0 << 0 << 0;
        QTest::newRow("replace with nothing selected only finds")
            << "テキスト" << t << replace << false << "r" << t << 0 << 3 << 0;
        // The find selects 0..3, the replace turns it into "x" and selects the next match, ABC,
        // now at 2.
        QTest::newRow("replace the found one, select the next")
            << "テキスト" << t << replace << false << "fr"
            << "x ABC abc" << 2 << 3 << 0;
        // Case matched: the first replace selects abc at 6; the second makes "x ABC x" and, with
        // no match left, leaves an empty selection at 7 and shows one message.
        QTest::newRow("replace past the end") << "テキスト" << t << replace << true << "frr"
                                              << "x ABC x" << 7 << 0 << 1;
        // The second "ab" starts at 3, not 4: the CR LF between lines counts as one position in
        // the selection start.
        QTest::newRow("multi-line find") << "文章テキスト"
                                         << "ab\\nab\\nab"
                                         << "「ab」を 文章テキスト１から検索" << false << "ff"
                                         << "ab\\nab\\nab" << 3 << 2 << 0;
        QTest::newRow("multi-line replace all across lines")
            << "文章テキスト"
            << "一\\n二\\n一"
            << "「一」を「三」に 文章テキスト１から置換" << false << "a"
            << "三\\n二\\n三" << 0 << 0 << 0;
    }

    // The content is set through runComnd; the selection start is set to 0 so every search begins
    // at the start of the text.
    void findAndReplace() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, statement);
        QFETCH(bool, matchCase);
        QFETCH(QString, requests);
        QFETCH(QString, result);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, messages);
        Runtime rt;
        rt.run(box + QStringLiteral("１を作る"));
        rt.engine.runComnd(box + QStringLiteral("１の内容は、「") + crlf(text) +
                           QStringLiteral("」"));
        rt.exec(box + QStringLiteral("１の選択スタートは、0"));
        QString title;
        whenFindDialogOpens([&](vel::FindReplaceDialog* d) {
            title = d->windowTitle();
            d->matchCaseBox->setChecked(matchCase);
            // QTest::mouseClick delivers each click synchronously, so the requests run in order
            // before cancel closes the dialog and the statement returns.
            for (QChar r : requests) {
                QPushButton* b = r == u'f'   ? d->findNextButton
                                 : r == u'r' ? d->replaceButton
                                             : d->replaceAllButton;
                QTest::mouseClick(b, Qt::LeftButton);
            }
            QTest::mouseClick(d->cancelButton, Qt::LeftButton);
        });
        rt.exec(statement);
        VERIFY_NO_ERRORS(rt);
        // The title tells a find-only dialog from a replace dialog; statements written with either
        // replace verb expect the replace title.
        QCOMPARE(title, statement.contains(QStringLiteral("検索")) ? QStringLiteral("検索")
                                                                   : QStringLiteral("置換"));
        const QString name = box + QStringLiteral("１の");
        QCOMPARE(rt.value(name + QStringLiteral("内容")), crlf(result));
        QCOMPARE(rt.value(name + QStringLiteral("選択スタート")), QString::number(start));
        QCOMPARE(rt.value(name + QStringLiteral("選択長さ")), QString::number(length));
        QCOMPARE(rt.host.messages.size(), messages);
        if (messages) QCOMPARE(rt.host.messages.front(), QStringLiteral("すべて検索しました"));
    }

    void findDialogButtonsFollowTheSearchText() {
        Runtime rt;
        rt.run(QStringLiteral("テキスト１を作る"));
        // Each flag starts at the value its assertion rejects, and secondDialogs at -1, so the
        // checks fail if the handler never ran.
        bool enabledEmpty = true, enabledTyped = false, hasReplace = true;
        int secondDialogs = -1;
        whenFindDialogOpens([&](vel::FindReplaceDialog* d) {
            enabledEmpty = d->findNextButton->isEnabled();
            hasReplace = d->replaceButton != nullptr;
            // Typing one character enables Find Next, which is disabled while the search text is
            // empty.
            QTest::keyClicks(d->findEdit, QStringLiteral("a"));
            enabledTyped = d->findNextButton->isEnabled();
            // A second search while this one is open returns at once.
            rt.exec(QStringLiteral("「b」を テキスト１から検索"));
            secondDialogs = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<vel::FindReplaceDialog*>(w) && w->isVisible()) ++secondDialogs;
            d->close();
        });
        // The statement searches for an empty text, so the dialog opens with nothing to find.
        rt.exec(QStringLiteral("「」を テキスト１から検索"));
        QVERIFY(!enabledEmpty);
        QVERIFY(enabledTyped);
        QVERIFY(!hasReplace);
        QCOMPARE(secondDialogs, 1);
        // Closed, the next statement opens a new dialog.
        bool opened = false;
        // The closed dialog is no longer visible, so this handler waits for the one the next
        // statement opens.
        whenFindDialogOpens([&](vel::FindReplaceDialog* d) {
            opened = true;
            d->reject();
        });
        rt.exec(QStringLiteral("「a」を テキスト１から検索"));
        QVERIFY(opened);
    }

    // The rich text box is a QTextEdit: the same requests keep its formatting
    // outside the replaced words.
    void richTextBoxThroughShowFind() {
        // The QTextEdit is passed straight to ShowFind, with no script statement between.
        Runtime rt;
        rt.run(QString());
        QTextEdit box;
        box.setHtml(QStringLiteral("<b>Tea</b> and tea<br>TEA"));
        whenFindDialogOpens([](vel::FindReplaceDialog* d) {
            QTest::mouseClick(d->findNextButton, Qt::LeftButton);
            QTest::mouseClick(d->findNextButton, Qt::LeftButton);
            QTest::mouseClick(d->replaceButton, Qt::LeftButton);
            QTest::mouseClick(d->cancelButton, Qt::LeftButton);
        });
        // Matches ignore case here: the finds select "Tea" at 0 and then "tea" at 8; the replace
        // turns the latter into "milk" and selects the next match, TEA.
        QVERIFY(vel::QuComdlg::of(rt.engine)->ShowFind(&box, QStringLiteral("tea"), true,
                                                       QStringLiteral("milk")));
        QCOMPARE(box.toPlainText(), QStringLiteral("Tea and milk\nTEA"));
        // "Tea and milk" is 12 characters and the line break makes 13, where "TEA" starts.
        QCOMPARE(box.textCursor().selectionStart(), 13);
        QCOMPARE(box.textCursor().selectedText(), QStringLiteral("TEA"));
        QTextCursor first(box.document());
        // Position 1 lies inside the bold "Tea", so after the replace elsewhere its format is
        // still bold.
        first.setPosition(1);
        QVERIFY(first.charFormat().font().bold());
        // An object that is not a text box makes ShowFind return false.
        QButtonGroup notABox;
        QVERIFY(!vel::QuComdlg::of(rt.engine)->ShowFind(&notABox, QStringLiteral("a"), false,
                                                        QString()));
    }

    // All four errors are recorded, so the run goes on after each one, and the host lists them in
    // statement order.
    void errors() {
        Runtime rt;
        rt.run(
            QStringLiteral("ボタン１を作る\nほげを選択\n「a」を「b」に ボタン１から置き換え\n"
                           "「a」を ボタン１から検索\n選択ウィンドウのキャンセルは、1"));
        QCOMPARE(rt.host.errors.size(), 4);
        QVERIFY(rt.host.errors[0].contains(QStringLiteral("「ほげ」は、選択できません。")));
        QVERIFY(rt.host.errors[1].contains(QStringLiteral("エラー番号105")));
        QVERIFY(rt.host.errors[2].contains(QStringLiteral("エラー番号105")));
        QVERIFY(rt.host.errors[3].contains(QStringLiteral("エラー番号102")));
    }

    // Last: Qt's own texts of the dialogs follow the user's language.
    void qtTextsFollowTheLanguage() {
        // Changing the default locale and the installed translations is global, which is why this
        // test runs after every other.
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        vel::installQtTranslations(*QCoreApplication::instance());
        // A translation is present when the text under QFileDialog's context no longer equals the
        // English source.
        QVERIFY(QCoreApplication::translate("QFileDialog", "&Open") != QStringLiteral("&Open"));
    }
};

// The test object is run by hand instead of through QTEST_MAIN, so the environment can be changed
// before QApplication starts.
int main(int argc, char** argv) {
    // Qt's file dialog keeps its history under the user's folders.
    QTemporaryDir home;
    // Both variables are set before QApplication exists, so any settings Qt writes during the run
    // go into the temporary folder, which lives until main returns.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    DialogSelectTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialogs_select_test.moc"
