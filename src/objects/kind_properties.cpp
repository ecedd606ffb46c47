// The property words of the simple control kinds: buttons, text boxes,
// picture boxes, images, labels, lists, scroll bars, check and option buttons,
// shapes, lines and timers; and which words each kind can set.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTimer>

#include "dialogs/comdlg.h"
#include "objects/objects.h"

namespace vel {

namespace {

// Reads and writes the property words that belong to one control kind, and says which words each
// kind may set. ObjectModel::ownGet and ownSet switch on kindOf and pass text boxes to
// textGet/textSet and lists and combo boxes to listGet/listSet. A nullopt or false result means
// the word is not one of that kind's own words here. Timers go through timerGet/timerSet instead.
// Values that the widget cannot hold itself are kept as dynamic properties named "vel…"
// (velPassword, velMaxLength, velIme, velSorted, velDefault, velCancel, velAutoSize, velEnabled),
// and the getters read them back. Every yes/no word is given back as "1" or "0".
QString flag(bool b) {
    return QString::fromLatin1(b ? "1" : "0");
}

// A word's index is the mode number kept in velIme. textSet switches input methods off for index 2
// (オフ) and index 3 (無効).
const QStringList& imeWords() {
    static const QStringList words = {
        QStringLiteral("普通"),         QStringLiteral("オン"),     QStringLiteral("オフ"),
        QStringLiteral("無効"),         QStringLiteral("ひらがな"), QStringLiteral("カタカナ"),
        QStringLiteral("半角カタカナ"), QStringLiteral("英数字"),   QStringLiteral("半角英数字")};
    return words;
}

// A word's index is VELShape::shape. The last two entries are the same word, so indexOf gives 4
// for that word, and shape 5 can be set only by number while it reads back as that same word.
const QStringList& shapeWords() {
    static const QStringList words = {
        QStringLiteral("長方形"), QStringLiteral("正方形"),       QStringLiteral("楕円"),
        QStringLiteral("円"),     QStringLiteral("丸めの長方形"), QStringLiteral("丸めの長方形")};
    return words;
}

// Selection of either text box kind.
void selection(QObject* o, int* start, int* length) {
    // When a line edit has nothing selected, start is the caret and length is 0, because
    // selectedText is empty. For any other object the outputs are left untouched, so callers set
    // them to 0 first.
    if (auto* t = qobject_cast<QLineEdit*>(o)) {
        *start = t->hasSelectedText() ? t->selectionStart() : t->cursorPosition();
        *length = t->selectedText().size();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(o)) {
        const QTextCursor c = p->textCursor();
        *start = c.selectionStart();
        *length = c.selectionEnd() - c.selectionStart();
    }
}

// Clamps both values so out-of-range numbers never reach the widget. Example: text "abc", start 5,
// length 2 gives start 3 and length clamp(2, 0, 0) = 0, so the caret goes to the end.
void select(QObject* o, int start, int length) {
    if (auto* t = qobject_cast<QLineEdit*>(o)) {
        start = std::clamp(start, 0, static_cast<int>(t->text().size()));
        length = std::clamp(length, 0, static_cast<int>(t->text().size()) - start);
        t->setSelection(start, length);
        // With length 0, the caret is also placed at start, so a collapsed selection leaves a
        // plain caret where the script asked.
        if (length == 0) t->setCursorPosition(start);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(o)) {
        QTextCursor c = p->textCursor();
        // characterCount includes the document's closing paragraph separator, so one is taken off
        // to get the last valid caret position.
        const int size = p->document()->characterCount() - 1;
        start = std::clamp(start, 0, size);
        c.setPosition(start);
        // The anchor stays at start and the position moves to start+length. A negative length
        // therefore selects backwards, clamped at 0.
        c.setPosition(std::clamp(start + length, 0, size), QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    }
}

// The text of a box as the language counts it (CR LF line ends) up to the caret.
QString textBeforeCaret(QObject* o) {
    // A line edit has no line breaks, so its line number is always 1 and its column is the caret
    // position plus one.
    if (auto* t = qobject_cast<QLineEdit*>(o)) return t->text().left(t->cursorPosition());
    if (auto* p = qobject_cast<QPlainTextEdit*>(o))
        return p->toPlainText().left(p->textCursor().position());
    return QString();
}

// Called only for the Text and MultiText kinds, so wherever line is null the code takes multi to
// be the box.
std::optional<QString> textGet(QObject* o, const QString& word) {
    int start = 0, length = 0;
    selection(o, &start, &length);
    auto* line = qobject_cast<QLineEdit*>(o);
    auto* multi = qobject_cast<QPlainTextEdit*>(o);
    if (word == QStringLiteral("隠し文字")) return o->property("velPassword").toString();
    if (word == QStringLiteral("選択")) {
        if (line) return line->selectedText();
        QString s = multi->textCursor().selectedText();
        // QTextCursor::selectedText marks line breaks with U+2029. They are turned into kCrLf so
        // the script sees its own line ends.
        s.replace(QChar(0x2029), kCrLf);
        return s;
    }
    if (word == QStringLiteral("選択スタート")) return QString::number(start);
    if (word == QStringLiteral("選択長さ")) return QString::number(length);
    if (word == QStringLiteral("行数")) return QString::number(textBeforeCaret(o).count(u'\n') + 1);
    if (word == QStringLiteral("桁数")) {
        const QString before = textBeforeCaret(o);
        // Columns count from 1. Example: "ab\nc" has size 4 and its last newline at 2, giving 2.
        // With no newline, lastIndexOf gives -1, so "abc" gives 4.
        return QString::number(before.size() - before.lastIndexOf(u'\n'));
    }
    // 32767 is QLineEdit's default limit, and it reads back as 0, meaning no limit. The multi-line
    // box only records the value the script stored.
    if (word == QStringLiteral("制限文字数"))
        return QString::number(line ? (line->maxLength() == 32767 ? 0 : line->maxLength())
                                    : o->property("velMaxLength").toInt());
    if (word == QStringLiteral("入力ロック"))
        return flag(line ? line->isReadOnly() : multi->isReadOnly());
    if (word == QStringLiteral("ＩＭＥの状態"))
        return imeWords().value(o->property("velIme").toInt());
    if (word == QStringLiteral("折り返し"))
        return flag(multi && multi->lineWrapMode() != QPlainTextEdit::NoWrap);
    return std::nullopt;
}

// n is the script's number, already rounded and clamped to int by ownSet. value is the text form
// used by the word-valued settings.
bool textSet(Engine& e, QObject* o, const QString& word, const QString& value, int n) {
    auto* line = qobject_cast<QLineEdit*>(o);
    auto* multi = qobject_cast<QPlainTextEdit*>(o);
    if (word == QStringLiteral("隠し文字")) {
        // Only the first character is kept as the mask. An empty value brings back normal echo.
        o->setProperty("velPassword", value.left(1));
        if (line) line->setEchoMode(value.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
        return true;
    }
    if (word == QStringLiteral("選択")) {
        // Both insert calls replace the current selection, or insert at the caret. The multi-line
        // text gets its CR LF pairs turned into "\n" first.
        if (line) line->insert(value);
        if (multi) {
            QString s = value;
            s.replace(kCrLf, QStringLiteral("\n"));
            multi->textCursor().insertText(s);
        }
        return true;
    }
    // The selection is read before any change, so 選択長さ can keep the current start.
    int start = 0, length = 0;
    selection(o, &start, &length);
    if (word == QStringLiteral("選択スタート")) {
        // Setting the start collapses the selection to a caret at n.
        select(o, n, 0);
        return true;
    }
    if (word == QStringLiteral("選択長さ")) {
        // Example: start 2 and length 3 selects characters 2 to 5, clamped to the text's end.
        select(o, start, n);
        return true;
    }
    if (word == QStringLiteral("制限文字数")) {
        // A value of 0 or less means no limit and maps back to 32767, which the getter turns into
        // 0 again. velMaxLength is stored for both kinds, but only the line edit enforces it.
        if (line) line->setMaxLength(n <= 0 ? 32767 : n);
        o->setProperty("velMaxLength", n);
        return true;
    }
    if (word == QStringLiteral("入力ロック")) {
        if (line) line->setReadOnly(n != 0);
        if (multi) multi->setReadOnly(n != 0);
        return true;
    }
    if (word == QStringLiteral("ＩＭＥの状態")) {
        // The value may be a word from imeWords or a number. Example: "オフ" gives 2 and switches
        // input methods off, while "5" is not a word, so n = 5 is stored.
        int mode = static_cast<int>(imeWords().indexOf(value));
        if (mode < 0) mode = n;
        o->setProperty("velIme", mode);
        if (auto* w = qobject_cast<QWidget*>(o))
            w->setAttribute(Qt::WA_InputMethodEnabled, mode != 3 && mode != 2);
        return true;
    }
    // Only the multi-line box takes 折り返し. A single-line box falls through to false.
    if (word == QStringLiteral("折り返し") && multi) {
        // The word-wrapping variant of the multi-line box: the same box with
        // wrapping switched, so that its name, text, font and place stay.
        multi->setLineWrapMode(n == 1 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // A wrapping box hides its horizontal scroll bar, and a non-wrapping one always shows it.
        multi->setHorizontalScrollBarPolicy(n == 1 ? Qt::ScrollBarAlwaysOff
                                                   : Qt::ScrollBarAlwaysOn);
        // velArray switches between Text3 and Text2 to follow the wrap mode, and the box also
        // becomes the engine's currentObject.
        o->setProperty("velArray", n == 1 ? QStringLiteral("Text3") : QStringLiteral("Text2"));
        e.currentObject = o;
        return true;
    }
    return false;
}

// Collects item texts from either a list widget or a combo box. Any other object gives an empty
// list.
QStringList listItems(QObject* o) {
    QStringList items;
    if (auto* l = qobject_cast<QListWidget*>(o))
        for (int i = 0; i < l->count(); ++i) items << l->item(i)->text();
    if (auto* c = qobject_cast<QComboBox*>(o))
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    return items;
}

std::optional<QString> listGet(QObject* o, const QString& word) {
    auto* l = qobject_cast<QListWidget*>(o);
    auto* c = qobject_cast<QComboBox*>(o);
    // Called only for the List, Combo and EditCombo kinds, so when l is null, c is taken to be the
    // combo box.
    if (word == QStringLiteral("数")) return QString::number(l ? l->count() : c->count());
    // Both widgets report -1 when no item is current.
    if (word == QStringLiteral("番号"))
        return QString::number(l ? l->currentRow() : c->currentIndex());
    if (word == QStringLiteral("ソート")) return flag(o->property("velSorted").toBool());
    if (word == QStringLiteral("一覧")) {
        QStringList items = listItems(o);
        // Each item is escaped before joining with commas, so items that contain separators
        // survive. listSet reverses this with unescapeSeparators.
        for (QString& s : items) s = escapeSeparators(s);
        return items.join(u',');
    }
    return std::nullopt;
}

void sortList(QObject* o) {
    if (auto* l = qobject_cast<QListWidget*>(o)) l->sortItems();
    if (auto* c = qobject_cast<QComboBox*>(o)) c->model()->sort(0);
}

bool listSet(QObject* o, const QString& word, const QString& value, int n) {
    auto* l = qobject_cast<QListWidget*>(o);
    auto* c = qobject_cast<QComboBox*>(o);
    // The sort flag is read once, before the change, and decides whether the refill or the added
    // item is sorted again.
    const bool sorted = o->property("velSorted").toBool();
    if (word == QStringLiteral("番号")) {
        if (l) l->setCurrentRow(n);
        if (c) c->setCurrentIndex(n);
        return true;
    }
    if (word == QStringLiteral("ソート")) {
        o->setProperty("velSorted", n != 0);
        if (n != 0) sortList(o);
        return true;
    }
    if (word == QStringLiteral("一覧")) {
        QString text = value;
        // Ideographic and full-width commas are treated as ASCII commas.
        text.replace(u'、', u',');
        text.replace(u'，', u',');
        // If the text has any CR LF, it is split into lines only and commas stay inside items.
        // Example: "a,b\r\nc" gives "a,b" and "c".
        QStringList items = text.contains(kCrLf) ? text.split(kCrLf) : text.split(u',');
        for (QString& s : items) s = unescapeSeparators(s);
        auto* w = qobject_cast<QWidget*>(o);
        w->setEnabled(false);
        if (l) {
            // The signal blocker keeps clear and addItems from emitting item and index change
            // signals while the list is rebuilt.
            const QSignalBlocker block(l);
            l->clear();
            l->addItems(items);
        }
        if (c) {
            const QSignalBlocker block(c);
            c->clear();
            c->addItems(items);
            // After a refill, a non-editable combo box is left with no item chosen.
            if (!c->isEditable()) c->setCurrentIndex(-1);
        }
        if (sorted) sortList(o);
        w->setEnabled(true);
        return true;
    }
    if (word == QStringLiteral("追加")) {
        if (l) l->addItem(value);
        if (c) c->addItem(value);
        if (sorted) sortList(o);
        return true;
    }
    if (word == QStringLiteral("削除")) {
        // The index comes from value through toNumber, not from the rounded n. An index outside
        // the items is ignored.
        const int i = static_cast<int>(toNumber(value));
        if (l && i >= 0 && i < l->count()) delete l->takeItem(i);
        if (c && i >= 0 && i < c->count()) c->removeItem(i);
        return true;
    }
    return false;
}

}  // namespace

// Picks the getter by kindOf(o). nullopt means this kind has no own word by that name.
std::optional<QString> ObjectModel::ownGet(QObject* o, const QString& word) {
    switch (kindOf(o)) {
        case Kind::Button:
            if (word == QStringLiteral("エンター")) return flag(o->property("velDefault").toBool());
            if (word == QStringLiteral("キャンセル"))
                return flag(o->property("velCancel").toBool());
            return std::nullopt;
        case Kind::Text:
        case Kind::MultiText:
            return textGet(o, word);
        case Kind::Picture: {
            auto* p = qobject_cast<VELPicture*>(o);
            if (word == QStringLiteral("自動調整")) return flag(p->autoSize);
            if (word == QStringLiteral("枠")) return QString::number(p->border);
            // 再描画 reads back through persistentOf, while ownSet writes the velPersistent property.
            if (word == QStringLiteral("再描画")) return flag(persistentOf(p));
            if (word == QStringLiteral("描画モード")) return QString::number(p->drawMode);
            if (word == QStringLiteral("描画スタイル")) return QString::number(p->drawStyle);
            return std::nullopt;
        }
        case Kind::Image:
        case Kind::Turtle:
            if (word == QStringLiteral("拡大縮小"))
                return flag(qobject_cast<QLabel*>(o)->hasScaledContents());
            return std::nullopt;
        case Kind::Label: {
            auto* l = qobject_cast<QLabel*>(o);
            // A label counts as transparent when it does not fill its own background.
            if (word == QStringLiteral("透明化")) return flag(!l->autoFillBackground());
            if (word == QStringLiteral("自動調整"))
                return flag(o->property("velAutoSize").toBool());
            if (word == QStringLiteral("表示位置")) {
                const Qt::Alignment a = l->alignment();
                // Right is tested before centre, and any other alignment reads as left.
                if (a & Qt::AlignRight) return QStringLiteral("右");
                if (a & Qt::AlignHCenter) return QStringLiteral("中央");
                return QStringLiteral("左");
            }
            return std::nullopt;
        }
        case Kind::List:
        case Kind::Combo:
        case Kind::EditCombo:
            return listGet(o, word);
        case Kind::VScroll:
        case Kind::HScroll: {
            auto* s = qobject_cast<QScrollBar*>(o);
            if (word == QStringLiteral("最大幅")) return QString::number(s->pageStep());
            if (word == QStringLiteral("最小幅")) return QString::number(s->singleStep());
            if (word == QStringLiteral("最大値") || word == QStringLiteral("最高値"))
                return QString::number(s->maximum());
            if (word == QStringLiteral("最小値") || word == QStringLiteral("最低値"))
                return QString::number(s->minimum());
            // An empty word reads the scroll bar's value, the same as 数字.
            if (word == QStringLiteral("数字") || word.isEmpty())
                return QString::number(s->value());
            return std::nullopt;
        }
        case Kind::Check:
        case Kind::Option:
            if (word == QStringLiteral("チェック") || word.isEmpty()) {
                // A check box gives 0, 1 or 2, with 2 for partly checked. An option button gives
                // only 0 or 1.
                if (auto* c = qobject_cast<QCheckBox*>(o))
                    return QString::number(c->checkState() == Qt::Checked            ? 1
                                           : c->checkState() == Qt::PartiallyChecked ? 2
                                                                                     : 0);
                return flag(qobject_cast<QRadioButton*>(o)->isChecked());
            }
            return std::nullopt;
        case Kind::Shape:
        case Kind::Line: {
            auto* shape = qobject_cast<VELShape*>(o);
            auto* line = qobject_cast<VELLine*>(o);
            if (word == QStringLiteral("形") && shape) {
                // A shape number outside the list reads as an empty string.
                if (shape->shape >= 0 && shape->shape < shapeWords().size())
                    return shapeWords()[shape->shape];
                return QString();
            }
            if (word == QStringLiteral("線の太さ"))
                return QString::number(shape ? shape->borderWidth : line->borderWidth);
            if (word == QStringLiteral("線の色"))
                return Engine::colourText(
                    velColour(shape ? shape->borderColour : line->borderColour));
            if (word == QStringLiteral("線の種類"))
                return QString::number(shape ? shape->borderStyle : line->borderStyle);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

bool ObjectModel::ownSet(QObject* o, const QString& word, const QString& raw, const QString& value,
                         double number) {
    (void)raw;
    // The number rounds half to even and is clamped into int range. Examples: 2.5 gives 2, 3.5
    // gives 4, and 1e12 gives 2147483647.
    const int n = static_cast<int>(std::clamp(roundHalfEven(number), -2147483648.0, 2147483647.0));
    switch (kindOf(o)) {
        case Kind::Button: {
            const bool enter = word == QStringLiteral("エンター");
            if (!enter && word != QStringLiteral("キャンセル")) return false;
            const char* prop = enter ? "velDefault" : "velCancel";
            o->setProperty(prop, n != 0);
            // The window's Enter or Escape key clicks the button.
            auto* b = qobject_cast<QPushButton*>(o);
            const QString shortcutName =
                enter ? QStringLiteral("velEnterKey") : QStringLiteral("velEscKey");
            // Any earlier shortcut with this name is removed first, so setting the word again
            // never stacks shortcuts. Deleting a null pointer does nothing.
            delete b->findChild<QShortcut*>(shortcutName);
            if (n != 0) {
                // The shortcut is built on the button's window and then reparented to the button,
                // so findChild can find it later and it is destroyed with the button.
                auto* s = new QShortcut(
                    enter ? QKeySequence(Qt::Key_Return) : QKeySequence(Qt::Key_Escape),
                    b->window());
                s->setParent(b);
                s->setObjectName(shortcutName);
                s->setContext(Qt::WindowShortcut);
                QObject::connect(s, &QShortcut::activated, b, [b] {
                    // The key clicks the button only while it is visible and enabled.
                    if (b->isVisible() && b->isEnabled()) b->click();
                });
                if (enter) b->setDefault(true);
            } else if (enter) {
                b->setDefault(false);
            }
            return true;
        }
        case Kind::Text:
        case Kind::MultiText:
            return textSet(engine, o, word, value, n);
        case Kind::Picture: {
            auto* p = qobject_cast<VELPicture*>(o);
            if (word == QStringLiteral("自動調整"))
                p->autoSize = n != 0;
            else if (word == QStringLiteral("枠"))
                p->border = static_cast<int>(toNumber(value));
            else if (word == QStringLiteral("再描画"))
                p->setProperty("velPersistent", n != 0);
            else if (word == QStringLiteral("描画モード"))
                p->drawMode = n;
            else if (word == QStringLiteral("描画スタイル"))
                p->drawStyle = n;
            else
                return false;
            // Every accepted picture word repaints the box.
            p->update();
            return true;
        }
        case Kind::Image:
        case Kind::Turtle:
            if (word != QStringLiteral("拡大縮小")) return false;
            qobject_cast<QLabel*>(o)->setScaledContents(n != 0);
            return true;
        case Kind::Label: {
            auto* l = qobject_cast<QLabel*>(o);
            if (word == QStringLiteral("透明化")) {
                // Only 1 makes the label transparent. Example: n = 2 keeps the background filled.
                l->setAutoFillBackground(n != 1);
            } else if (word == QStringLiteral("自動調整")) {
                o->setProperty("velAutoSize", n != 0);
                // Turning the setting on resizes the label to its text right away. Turning it off
                // leaves the size as it is.
                if (n != 0) l->adjustSize();
            } else if (word == QStringLiteral("表示位置")) {
                // Any value other than these three words leaves the alignment unchanged. Each of
                // the three also aligns the text to the top.
                if (value == QStringLiteral("左"))
                    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                else if (value == QStringLiteral("右"))
                    l->setAlignment(Qt::AlignRight | Qt::AlignTop);
                else if (value == QStringLiteral("中央"))
                    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            } else {
                return false;
            }
            return true;
        }
        case Kind::List:
        case Kind::Combo:
        case Kind::EditCombo:
            return listSet(o, word, value, n);
        case Kind::VScroll:
        case Kind::HScroll: {
            auto* s = qobject_cast<QScrollBar*>(o);
            const bool known =
                word == QStringLiteral("最大幅") || word == QStringLiteral("最小幅") ||
                word == QStringLiteral("最大値") || word == QStringLiteral("最高値") ||
                word == QStringLiteral("最小値") || word == QStringLiteral("最低値") ||
                word == QStringLiteral("数字") || word.isEmpty();
            if (!known) return false;
            // The range is checked on the unrounded number. Out-of-range input reports an error
            // and still returns true, so the word counts as handled while the scroll bar stays
            // unchanged.
            if (number < -32768 || number > 32767) {
                engine.reportError(QStringLiteral("数値が大きすぎます。"), kStyleError);
                return true;
            }
            if (word == QStringLiteral("最大幅"))
                s->setPageStep(n);
            else if (word == QStringLiteral("最小幅"))
                s->setSingleStep(n);
            else if (word == QStringLiteral("最大値") || word == QStringLiteral("最高値"))
                s->setMaximum(n);
            else if (word == QStringLiteral("最小値") || word == QStringLiteral("最低値"))
                s->setMinimum(n);
            else
                s->setValue(n);
            return true;
        }
        case Kind::Check:
        case Kind::Option:
            if (word != QStringLiteral("チェック") && !word.isEmpty()) return false;
            if (auto* c = qobject_cast<QCheckBox*>(o)) {
                // A value of 2 turns tristate on, and once on it stays on for later values.
                c->setTristate(n == 2 || c->isTristate());
                c->setCheckState(n == 1   ? Qt::Checked
                                 : n == 2 ? Qt::PartiallyChecked
                                          : Qt::Unchecked);
            } else {
                qobject_cast<QRadioButton*>(o)->setChecked(n != 0);
            }
            return true;
        case Kind::Shape:
        case Kind::Line: {
            auto* shape = qobject_cast<VELShape*>(o);
            auto* line = qobject_cast<VELLine*>(o);
            if (word == QStringLiteral("形") && shape) {
                // "だ円" is taken as a spelling of 楕円. A value that is not a shape word falls back
                // to the number n.
                QString v = value == QStringLiteral("だ円") ? QStringLiteral("楕円") : value;
                const int i = static_cast<int>(shapeWords().indexOf(v));
                shape->shape = i >= 0 ? i : n;
            } else if (word == QStringLiteral("線の太さ")) {
                (shape ? shape->borderWidth : line->borderWidth) = std::max(n, 0);
            } else if (word == QStringLiteral("線の色")) {
                (shape ? shape->borderColour : line->borderColour) =
                    qtColour(engine.parseColour(value));
            } else if (word == QStringLiteral("線の種類")) {
                (shape ? shape->borderStyle : line->borderStyle) = n;
            } else {
                return false;
            }
            // Shapes and lines are repainted after every accepted word.
            qobject_cast<QWidget*>(o)->update();
            return true;
        }
        default:
            return false;
    }
}

std::optional<QString> ObjectModel::timerGet(QObject* o, const QString& word) {
    auto* t = qobject_cast<QTimer*>(o);
    if (word == QStringLiteral("時間")) return QString::number(t->interval());
    if (word == QStringLiteral("有効")) return flag(t->property("velEnabled").toBool());
    return std::nullopt;
}

// A timer runs while it is enabled and has an interval; an interval of 0
// keeps it still rather than firing without pause.
bool ObjectModel::timerSet(QObject* o, const QString& word, double number) {
    auto* t = qobject_cast<QTimer*>(o);
    // Negative intervals become 0, which keeps the timer stopped.
    const int n = static_cast<int>(std::clamp(roundHalfEven(number), 0.0, 2147483647.0));
    if (word == QStringLiteral("時間")) {
        t->setInterval(n);
    } else if (word == QStringLiteral("有効")) {
        // The unrounded number is tested, so 0.3 counts as enabled.
        t->setProperty("velEnabled", number != 0);
    } else {
        return false;
    }
    // Whether the timer runs is worked out again after every set. Example: 有効=1 with 時間 0 stays
    // stopped, and a later 時間=100 starts it. It is not started while the timer's window has
    // timerBusy set.
    if (t->property("velEnabled").toBool() && t->interval() > 0) {
        VELWindow* w = windowOf(t);
        if (!(w && w->timerBusy)) t->start();
    } else {
        t->stop();
    }
    return true;
}

// A common dialog answers through QuComdlg. Timers accept only their own words, and run-time kinds
// accept the common words or what runTimeCanSet allows. Every other kind accepts the common words,
// then its own.
bool ObjectModel::canSet(QObject* o, const QString& word) {
    if (qobject_cast<QuComdlg*>(o)) return QuComdlg::canSet(word);
    static const QStringList common = {QStringLiteral("位置"),
                                       QStringLiteral("大きさ"),
                                       QStringLiteral("縦"),
                                       QStringLiteral("横"),
                                       QStringLiteral("幅"),
                                       QStringLiteral("高さ"),
                                       QStringLiteral("表示"),
                                       QStringLiteral("有効"),
                                       QStringLiteral("色"),
                                       QStringLiteral("背景"),
                                       QStringLiteral("透明色"),
                                       QStringLiteral("塗りつぶし色"),
                                       QStringLiteral("絵"),
                                       QStringLiteral("タブインデックス"),
                                       QStringLiteral("タブ移動"),
                                       QStringLiteral("フォント名"),
                                       QStringLiteral("フォントサイズ"),
                                       QStringLiteral("文字セット"),
                                       QStringLiteral("太字"),
                                       QStringLiteral("斜体"),
                                       QStringLiteral("下線"),
                                       QStringLiteral("マウスカーソル"),
                                       QStringLiteral("ヒント"),
                                       QStringLiteral("階層"),
                                       QStringLiteral("ドラッグ＆ドロップ"),
                                       QStringLiteral("配置"),
                                       QStringLiteral("情報")};
    // Only base kinds are listed here. Related kinds are folded onto them below, and a kind with
    // no entry gets an empty list from value.
    static const QHash<Kind, QStringList> own = {
        {Kind::Window,
         {QStringLiteral("名前"), QStringLiteral("内容"), QStringLiteral("中の幅"),
          QStringLiteral("中の高さ"), QStringLiteral("中の大きさ"), QStringLiteral("状態"),
          QStringLiteral("アイコン"), QStringLiteral("再描画"),
          QStringLiteral("オブジェクト再描画"), QStringLiteral("描画モード"),
          QStringLiteral("描画スタイル"), QStringLiteral("座標"), QStringLiteral("変形"),
          QStringLiteral("タスクバー表示"), QStringLiteral("最小化ボタン"),
          QStringLiteral("最大化ボタン"), QStringLiteral("システムメニュー")}},
        {Kind::Button,
         {QStringLiteral("名前"), QStringLiteral("エンター"), QStringLiteral("キャンセル")}},
        {Kind::Text,
         {QStringLiteral("内容"), QStringLiteral("隠し文字"), QStringLiteral("選択"),
          QStringLiteral("選択スタート"), QStringLiteral("選択長さ"), QStringLiteral("制限文字数"),
          QStringLiteral("入力ロック"), QStringLiteral("ＩＭＥの状態")}},
        {Kind::Picture,
         {QStringLiteral("自動調整"), QStringLiteral("枠"), QStringLiteral("再描画"),
          QStringLiteral("描画モード"), QStringLiteral("描画スタイル")}},
        {Kind::Image, {QStringLiteral("拡大縮小")}},
        {Kind::Label,
         {QStringLiteral("名前"), QStringLiteral("内容"), QStringLiteral("透明化"),
          QStringLiteral("自動調整"), QStringLiteral("表示位置")}},
        {Kind::List,
         {QStringLiteral("内容"), QStringLiteral("番号"), QStringLiteral("ソート"),
          QStringLiteral("一覧"), QStringLiteral("追加"), QStringLiteral("削除")}},
        {Kind::VScroll,
         {QStringLiteral("最大幅"), QStringLiteral("最小幅"), QStringLiteral("最大値"),
          QStringLiteral("最高値"), QStringLiteral("最小値"), QStringLiteral("最低値"),
          QStringLiteral("数字")}},
        {Kind::Check, {QStringLiteral("名前"), QStringLiteral("チェック")}},
        {Kind::Frame, {QStringLiteral("名前")}},
        {Kind::Shape,
         {QStringLiteral("形"), QStringLiteral("線の太さ"), QStringLiteral("線の色"),
          QStringLiteral("線の種類")}},
        {Kind::Timer, {QStringLiteral("時間"), QStringLiteral("有効")}},
    };
    Kind k = kindOf(o);
    // An object of no known kind can set nothing.
    if (k == Kind::None) return false;
    // Timers are checked before the common words, so words such as 位置 are refused for them.
    if (k == Kind::Timer) return own.value(k).contains(word);
    if (k == Kind::RunTime) return common.contains(word) || runTimeCanSet(o, word);
    if (common.contains(word)) return true;
    if (k == Kind::MultiText) {
        // 折り返し belongs only to the multi-line box. For every other word it is checked as a plain
        // text box.
        if (word == QStringLiteral("折り返し")) return true;
        k = Kind::Text;
    }
    if (k == Kind::Combo || k == Kind::EditCombo) k = Kind::List;
    if (k == Kind::HScroll) k = Kind::VScroll;
    if (k == Kind::Option) k = Kind::Check;
    if (k == Kind::Line) k = Kind::Shape;
    if (k == Kind::Turtle) k = Kind::Image;
    return own.value(k).contains(word);
}

}  // namespace vel
