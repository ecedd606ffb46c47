// The property layer: «object の property» phrases are read and changed here.
// The dispatcher finds the object, then a kind handler tries the common words
// first and its own words after; an unknown word is "not supported".
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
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
#include "graphics/graphics.h"
#include "media/media_objects.h"
#include "objects/menus.h"
#include "objects/objects.h"
#include "objects/tray.h"

namespace vel {

namespace {

// The cache is keyed by the literal's address, not its text. Each call site's literal is converted
// once, on first use, and later calls return the stored string. Two identical literals may get
// separate entries.
const QString& W(const char16_t* s) {
    // Property words are compared often; keep one QString per literal.
    static QHash<const char16_t*, QString> cache;
    auto it = cache.find(s);
    if (it == cache.end()) it = cache.insert(s, QString::fromUtf16(s));
    return *it;
}

// Kinds whose 名前 word reads and writes the caption through captionOf and setCaptionOf; commonSet
// refuses 名前 for every other kind, so their own handler can claim it.
bool hasCaption(Kind k) {
    return k == Kind::Window || k == Kind::Button || k == Kind::Label || k == Kind::Check ||
           k == Kind::Option || k == Kind::Frame;
}
// Kinds whose 内容 and default word are their edited or selected text, read by textOf rather than a
// caption.
bool isTextKind(Kind k) {
    return k == Kind::Text || k == Kind::MultiText || k == Kind::List || k == Kind::Combo ||
           k == Kind::EditCombo;
}

// The palette role that 色 reads and writes: Text for text kinds, ButtonText for buttons, checks
// and options, and WindowText for everything else.
QPalette::ColorRole foreRole(Kind k) {
    if (isTextKind(k)) return QPalette::Text;
    if (k == Kind::Button || k == Kind::Check || k == Kind::Option) return QPalette::ButtonText;
    return QPalette::WindowText;
}
// The role that 背景 reads and writes: Base for text kinds, Button for buttons and Window for the
// rest. A stored velBack takes precedence over it when reading.
QPalette::ColorRole backRole(Kind k) {
    if (isTextKind(k)) return QPalette::Base;
    if (k == Kind::Button) return QPalette::Button;
    return QPalette::Window;
}

}  // namespace

// Maps a script cursor number to a Qt shape by its position in the table. For example, 3 gives the
// I-beam, while 20 or -1 fall outside 0 to 15 and give the arrow.
Qt::CursorShape cursorShape(int n) {
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,     Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor};
    return n >= 0 && n < 16 ? shapes[n] : Qt::ArrowCursor;
}

namespace {

// A word's index is the 配置 number stored in velAlign and passed to dock: 0 none, 1 top, 2 bottom,
// 3 left, 4 right.
const QStringList& alignWords() {
    static const QStringList words = {QStringLiteral("なし"), QStringLiteral("上側"),
                                      QStringLiteral("下側"), QStringLiteral("左側"),
                                      QStringLiteral("右側")};
    return words;
}

}  // namespace

// Declared here because commonSet restyles graphical buttons before the definition below.
void styleButton(QWidget* w);

// ---------------------------------------------------------------- text helpers

QString captionOf(QObject* o) {
    // Checks run in order, so a top-level window always gives its title first. Objects matching
    // none of the classes give an empty string.
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) return w->windowTitle();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    return QString();
}

void setCaptionOf(QObject* o, const QString& text) {
    // Uses the same order as captionOf, so a value written here reads back through captionOf.
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) return w->setWindowTitle(text);
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->setText(text);
    if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(text);
        // Auto-sized labels are refit to the new text; other labels keep their size.
        if (l->property("velAutoSize").toBool()) l->adjustSize();
        return;
    }
    // Objects of any other class are left unchanged.
    if (auto* g = qobject_cast<QGroupBox*>(o)) g->setTitle(text);
}

// Line edits give their text, lists their current item and combos their current text. Any other
// object gives an empty string.
QString textOf(QObject* o) {
    if (auto* t = qobject_cast<QLineEdit*>(o)) return t->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(o)) {
        QString s = p->toPlainText();
        // Multi-line text reaches scripts with CRLF line breaks; setTextOf turns CRLF back into LF
        // before storing it.
        s.replace(u'\n', kCrLf);
        return s;
    }
    // A list with no current item reads as empty.
    if (auto* l = qobject_cast<QListWidget*>(o))
        return l->currentItem() ? l->currentItem()->text() : QString();
    if (auto* c = qobject_cast<QComboBox*>(o)) return c->currentText();
    return QString();
}

bool setTextOf(Engine& e, QObject* o, const QString& text) {
    // The limit counts UTF-16 characters and covers only line and plain-text edits; lists and
    // combos take any length. It returns true after reporting, so the dispatcher does not add a
    // second unknown-word report.
    if (text.size() >= 65536 && (qobject_cast<QLineEdit*>(o) || qobject_cast<QPlainTextEdit*>(o))) {
        e.reportError(QStringLiteral("64KB以上の内容は代入できません"), kStyleError);
        return true;
    }
    if (auto* t = qobject_cast<QLineEdit*>(o)) {
        t->setText(text);
        return true;
    }
    if (auto* p = qobject_cast<QPlainTextEdit*>(o)) {
        QString s = text;
        s.replace(kCrLf, QStringLiteral("\n"));
        p->setPlainText(s);
        return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(o)) {
        // A value not in the list leaves the selection unchanged. When there are duplicates, the
        // first exact match is selected.
        const auto hits = l->findItems(text, Qt::MatchExactly);
        if (!hits.isEmpty()) l->setCurrentItem(hits.first());
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        // Editable combos take any text. Fixed combos only select an existing entry; other text
        // changes nothing.
        if (c->isEditable()) {
            c->setEditText(text);
        } else {
            const int i = c->findText(text);
            if (i >= 0) c->setCurrentIndex(i);
        }
        return true;
    }
    // False lets commonSet fall through to the kind's own words in kindSet.
    return false;
}

// ---------------------------------------------------------------- common words

std::optional<QString> ObjectModel::commonGet(QObject* o, const QString& word) {
    const Kind k = kindOf(o);
    auto* w = qobject_cast<QWidget*>(o);
    // A non-widget, or a word not matched below, gives nullopt, so kindGet goes on to ownGet.
    if (!w) return std::nullopt;
    const bool window = k == Kind::Window;
    // Vertical positions are read minus containerTop and written plus it in commonSet, so a value
    // read and written back keeps the widget in place.
    if (word == W(u"位置")) return pairText(w->x(), w->y() - containerTop(w));
    if (word == W(u"大きさ")) return pairText(w->width(), w->height());
    if (word == W(u"縦")) return QString::number(w->y() - containerTop(w));
    if (word == W(u"横")) return QString::number(w->x());
    if (word == W(u"幅")) return QString::number(w->width());
    if (word == W(u"高さ")) return QString::number(w->height());
    if (word == W(u"名前")) {
        if (hasCaption(k)) return captionOf(o);
        return std::nullopt;
    }
    // An empty word is the default property. Text kinds give their text, checks and options leave
    // it to their own words, and captioned kinds give their caption.
    if (word == W(u"内容") || word.isEmpty()) {
        if (isTextKind(k)) return textOf(o);
        if (word.isEmpty() && (k == Kind::Check || k == Kind::Option))
            return std::nullopt;  // their default is the check value (kind words)
        if (hasCaption(k)) return captionOf(o);
        return std::nullopt;
    }
    if (word == W(u"表示")) {
        // A control reports whether it would be shown along with its parent, so a hidden window
        // does not make its controls read 0. Windows report their actual visibility.
        const bool shown = window ? w->isVisible() : w->isVisibleTo(w->parentWidget());
        return QString::fromLatin1(shown ? "1" : "0");
    }
    if (word == W(u"有効")) return QString::fromLatin1(w->isEnabled() ? "1" : "0");
    if (word == W(u"色")) {
        // Shapes report their stored border colour instead of a palette colour.
        if (auto* s = qobject_cast<VELShape*>(o))
            return Engine::colourText(velColour(s->borderColour));
        return Engine::colourText(velColour(w->palette().color(foreRole(k))));
    }
    if (word == W(u"背景")) {
        // A colour stored by 背景 takes precedence over the palette, because graphical buttons keep
        // their colour in a style sheet rather than the palette.
        if (o->property("velBack").isValid())
            return Engine::colourText(o->property("velBack").toInt());
        return Engine::colourText(velColour(w->palette().color(backRole(k))));
    }
    if (word == W(u"透明色")) return Engine::colourText(o->property("velMask").toInt());
    // The source text is stored in pictureSources under the handle number; it reads as empty when
    // nothing was recorded.
    if (word == W(u"絵"))
        return pictureSources.find(QString::number(handleOf(o)))
                   ? *pictureSources.find(QString::number(handleOf(o)))
                   : QString();
    if (word == W(u"イメージ")) return QString::number(handleOf(o));
    if (word == W(u"タブインデックス")) return QString::number(o->property("velTabIndex").toInt());
    if (word == W(u"フォント名")) return w->font().family();
    if (word == W(u"フォントサイズ")) return formatNumber(w->font().pointSizeF());
    if (word == W(u"太字")) return QString::fromLatin1(w->font().bold() ? "1" : "0");
    if (word == W(u"斜体")) return QString::fromLatin1(w->font().italic() ? "1" : "0");
    if (word == W(u"下線")) return QString::fromLatin1(w->font().underline() ? "1" : "0");
    if (word == W(u"マウスカーソル")) {
        const int n = o->property("velCursor").toInt();
        // 99 marks a cursor loaded from a picture by setMouseCursor. In that case the file text
        // recorded under "cursor" plus the handle is returned instead of the number.
        if (n == 99) {
            const QString* f =
                pictureSources.find(QStringLiteral("cursor") + QString::number(handleOf(o)));
            return f ? *f : QString();
        }
        return QString::number(n);
    }
    if (word == W(u"ヒント")) return w->toolTip();
    if (word == W(u"ハンドル") || word == W(u"ＤＣハンドル") || word == W(u"コンテキストハンドル"))
        return QString::number(handleOf(o));
    if (word == W(u"オブジェクト名")) return objectKindName(o);
    if (word == W(u"オブジェクト数")) return kindCount(o);
    if (word == W(u"オブジェクト番号")) return QString::number(indexOf(o));
    if (word == W(u"ドラッグ＆ドロップ"))
        return QString::number(o->property("velDropMode").toInt());
    // A velAlign outside 0 to 4 reads as empty text through QStringList::value.
    if (word == W(u"配置")) return alignWords().value(o->property("velAlign").toInt());
    if (word == W(u"情報")) return o->property("velTag").toString();
    return std::nullopt;
}

void ObjectModel::moveCentred(QWidget* w, bool horizontal, bool vertical) {
    // A control centres inside its parent. A window, or a control without a parent, centres on the
    // current window. When neither exists, nothing moves.
    QWidget* area = w->isWindow() ? nullptr : w->parentWidget();
    if (!area) area = currentWin.data();
    if (!area) return;
    int x = w->x(), y = w->y();
    // Halves go through roundHalfEven. For example, an area 300 wide and a widget 100 wide put x
    // at 100.
    if (horizontal) x = static_cast<int>(roundHalfEven((area->width() - w->width()) / 2.0));
    const int top = clientTop(area);
    // The client top is skipped vertically. For example, with top 20, area height 220 and widget
    // height 100, y = 20 + 50 = 70.
    if (vertical)
        y = top + static_cast<int>(roundHalfEven((area->height() - top - w->height()) / 2.0));
    w->move(x, y);
}

bool ObjectModel::commonSet(QObject* o, const QString& word, const QString& raw,
                            const QString& value, double number) {
    const Kind k = kindOf(o);
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    // The number is rounded and clamped into int range before the cast, so an oversized script
    // value cannot overflow it; 1e12 becomes 2147483647.
    const int n = static_cast<int>(std::clamp(roundHalfEven(number), -2147483648.0, 2147483647.0));
    // 中央 is recognised whether it arrives as the evaluated value or as the raw text.
    const bool centre = value == W(u"中央") || raw == W(u"中央");
    if (word == W(u"位置")) {
        int x = 0, y = 0;
        // An unreadable pair leaves the widget where it is, but the word still counts as handled.
        if (centre)
            moveCentred(w, true, true);
        else if (readPair(engine, raw, value, &x, &y))
            w->move(x, y + containerTop(w));
        return true;
    }
    if (word == W(u"大きさ")) {
        int a = 0, b = 0;
        // Negative sizes are clamped to 0, here and for 幅 and 高さ.
        if (readPair(engine, raw, value, &a, &b)) w->resize(std::max(a, 0), std::max(b, 0));
        return true;
    }
    if (word == W(u"縦")) {
        centre ? moveCentred(w, false, true) : w->move(w->x(), n + containerTop(w));
        return true;
    }
    if (word == W(u"横")) {
        centre ? moveCentred(w, true, false) : w->move(n, w->y());
        return true;
    }
    if (word == W(u"幅")) {
        w->resize(std::max(n, 0), w->height());
        return true;
    }
    if (word == W(u"高さ")) {
        w->resize(w->width(), std::max(n, 0));
        return true;
    }
    if (word == W(u"名前")) {
        // Kinds without a caption return false so that their own handler may claim 名前.
        if (!hasCaption(k)) return false;
        setCaptionOf(o, value);
        return true;
    }
    if (word == W(u"内容") || word.isEmpty()) {
        // Windows and labels take 内容 as their caption. Buttons and frames do so only for the
        // default word; their explicit 内容 goes to setTextOf and then to their own words.
        if (k == Kind::Window || k == Kind::Label) {
            setCaptionOf(o, value);
            return true;
        }
        if (word.isEmpty() && (k == Kind::Button || k == Kind::Frame)) {
            setCaptionOf(o, value);
            return true;
        }
        return setTextOf(engine, o, value);
    }
    if (word == W(u"表示")) {
        // Any non-zero number shows the widget; a value that evaluates to 0 hides it.
        w->setVisible(n != 0);
        return true;
    }
    if (word == W(u"有効")) {
        w->setEnabled(n != 0);
        return true;
    }
    if (word == W(u"色")) {
        // The colour is parsed from the raw operand, not from the evaluated value.
        const QColor c = qtColour(engine.parseColour(raw));
        if (auto* s = qobject_cast<VELShape*>(o)) {
            s->borderColour = c;
            s->update();
            return true;
        }
        QPalette pal = w->palette();
        pal.setColor(foreRole(k), c);
        // WindowText is set as well, so anything the widget draws with that role follows the same
        // colour whatever foreRole chose.
        pal.setColor(QPalette::WindowText, c);
        w->setPalette(pal);
        // Graphical buttons draw through a style sheet, which must be rebuilt to pick up the new
        // ButtonText.
        if (o->property("velGraphical").toBool()) styleButton(w);
        return true;
    }
    if (word == W(u"背景")) {
        const qint32 colour = engine.parseColour(raw);
        const QColor c = qtColour(colour);
        if (k == Kind::Button) {
            // The graphical variant: a flat button in the script's colour.
            o->setProperty("velGraphical", true);
            o->setProperty("velBack", colour);
            styleButton(w);
            return true;
        }
        QPalette pal = w->palette();
        pal.setColor(backRole(k), c);
        // A label's Window role changes only when the label already fills its background. Labels
        // and windows keep their own autoFill setting; every other kind starts filling.
        if (k != Kind::Label || w->autoFillBackground()) pal.setColor(QPalette::Window, c);
        w->setPalette(pal);
        if (k != Kind::Label && k != Kind::Window) w->setAutoFillBackground(true);
        // Stored so that 背景 reads back the exact script colour rather than the palette's converted
        // one.
        o->setProperty("velBack", colour);
        backgroundChanged(w);
        w->update();
        return true;
    }
    if (word == W(u"透明色")) {
        // This only stores the properties; nothing in this function applies the mask.
        o->setProperty("velMask", engine.parseColour(raw));
        o->setProperty("velMaskOn", true);
        return true;
    }
    if (word == W(u"塗りつぶし色")) {
        const qint32 colour = engine.parseColour(raw);
        // The colour is stored for every object, but only shapes repaint with it here.
        o->setProperty("velFill", colour);
        if (auto* s = qobject_cast<VELShape*>(o)) {
            s->fillColour = qtColour(colour);
            s->update();
        }
        return true;
    }
    if (word == W(u"絵")) {
        // A button becomes graphical when given a picture and becomes plain again when given empty
        // text, even if the load below fails.
        if (k == Kind::Button) o->setProperty("velGraphical", !value.isEmpty());
        // A failed load still counts as handled, and the previously recorded source stays.
        if (!LoadPictureInto(engine, o, value)) return true;
        pictureSources.set(QString::number(handleOf(o)), value);
        return true;
    }
    if (word == W(u"タブインデックス")) {
        // The whole window's tab order is rebuilt each time one index changes.
        o->setProperty("velTabIndex", n);
        applyTabOrder(windowOf(o));
        return true;
    }
    if (word == W(u"タブ移動")) {
        // 0 keeps click focus but removes the widget from Tab navigation.
        w->setFocusPolicy(n != 0 ? Qt::StrongFocus : Qt::ClickFocus);
        return true;
    }
    // Every font word takes the same path: copy the current font, change one attribute, set it
    // back. 文字セット is only stored as a property.
    if (word == W(u"フォント名") || word == W(u"フォントサイズ") || word == W(u"太字") ||
        word == W(u"斜体") || word == W(u"下線") || word == W(u"文字セット")) {
        QFont f = w->font();
        if (word == W(u"フォント名")) f.setFamily(value);
        // Sizes of 0 or below are ignored, and the font keeps its size.
        if (word == W(u"フォントサイズ") && number > 0) f.setPointSizeF(number);
        if (word == W(u"太字")) f.setBold(n != 0);
        if (word == W(u"斜体")) f.setItalic(n != 0);
        if (word == W(u"下線")) f.setUnderline(n != 0);
        if (word == W(u"文字セット")) o->setProperty("velCharset", n);
        w->setFont(f);
        if (k == Kind::Label && o->property("velAutoSize").toBool()) w->adjustSize();
        return true;
    }
    if (word == W(u"マウスカーソル")) {
        setMouseCursor(o, value);
        return true;
    }
    if (word == W(u"ヒント")) {
        w->setToolTip(value);
        return true;
    }
    if (word == W(u"階層")) {
        // 0 brings the widget to the front; any other number sends it to the back.
        n == 0 ? w->raise() : w->lower();
        return true;
    }
    if (word == W(u"ドラッグ＆ドロップ")) {
        o->setProperty("velDropMode", n);
        // Windows only record the mode. Controls, and a scroll area's viewport, accept drops only
        // for mode 1.
        if (k != Kind::Window) {
            w->setAcceptDrops(n == 1);
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
                area->viewport()->setAcceptDrops(n == 1);
        }
        return true;
    }
    if (word == W(u"配置")) {
        // A known word gives its index; otherwise a numeric value is used as given and any other
        // text means 0. For example, "下側" gives 2, "3" gives 3 and "abc" gives 0.
        int a = static_cast<int>(alignWords().indexOf(value));
        if (a < 0) a = isNumeric(value) ? n : 0;
        o->setProperty("velAlign", a);
        dock(w, a);
        return true;
    }
    if (word == W(u"情報")) {
        o->setProperty("velTag", value);
        return true;
    }
    return false;
}

// A graphical button is drawn flat in its own colours.
void styleButton(QWidget* w) {
    // Colours come from velBack and the palette's ButtonText, so both 色 and 背景 feed the sheet. The
    // selector styles only QPushButton.
    const QColor back = qtColour(w->property("velBack").toInt());
    const QColor fore = w->palette().color(QPalette::ButtonText);
    w->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; "
                                    "border: 1px solid #808080; }")
                         .arg(back.name(), fore.name()));
}

// Docks a control to one side of its container, as aligned picture boxes are.
void ObjectModel::dock(QWidget* w, int align) {
    QWidget* area = w->parentWidget();
    // Windows and parentless widgets are never docked.
    if (!area || w->isWindow()) return;
    // height is the client height below top, which left and right docking span.
    const int top = clientTop(area), height = area->height() - top;
    switch (align) {
        case 1:
            // Top: full width just under the client top, keeping its own height.
            w->setGeometry(0, top, area->width(), w->height());
            break;
        case 2:
            // Bottom: full width against the container's bottom edge, keeping its own height.
            w->setGeometry(0, area->height() - w->height(), area->width(), w->height());
            break;
        case 3:
            w->setGeometry(0, top, w->width(), height);
            break;
        case 4:
            w->setGeometry(area->width() - w->width(), top, w->width(), height);
            break;
        // 0 and unknown numbers leave the geometry unchanged.
        default:
            break;
    }
}

// Orders the focus chain of a window's controls by their tab indexes.
void ObjectModel::applyTabOrder(VELWindow* window) {
    if (!window) return;
    QList<QWidget*> order;
    // Objects whose indexOf is 0 are left out of the chain.
    for (const auto& array : window->arrays)
        for (const auto& c : array)
            if (auto* w = qobject_cast<QWidget*>(c.data()); w && ObjectModel::indexOf(w) != 0)
                order << w;
    // A stable sort keeps array order among equal tab indexes, so controls that were never given
    // an index keep their order.
    std::stable_sort(order.begin(), order.end(), [](QWidget* a, QWidget* b) {
        return a->property("velTabIndex").toInt() < b->property("velTabIndex").toInt();
    });
    // Links each neighbouring pair in turn; fewer than two controls changes nothing.
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// The mouse cursor: a number, a name of the cursor table, or (a longer text
// that names neither) a picture file to use as the cursor.
void ObjectModel::setMouseCursor(QObject* o, const QString& value) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return;
    int n = 0;
    // Tries, in order: a number used directly, then the name table, then, for text longer than
    // three characters, a picture file.
    if (isNumeric(value)) {
        n = static_cast<int>(toNumber(value));
    } else if (const QString named = engine.vocabulary().tableValue(207, value); !named.isEmpty()) {
        n = named.toInt();
    } else if (value.size() > 3) {
        const QPixmap pix(normalisePath(value));
        // A picture that fails to load leaves n at 0, so the cursor is reset below.
        if (!pix.isNull()) {
            w->setCursor(QCursor(pix));
            o->setProperty("velCursor", 99);
            pictureSources.set(QStringLiteral("cursor") + QString::number(handleOf(o)), value);
            return;
        }
    }
    o->setProperty("velCursor", n);
    // 0 restores the inherited cursor rather than forcing the arrow.
    if (n == 0)
        w->unsetCursor();
    else
        w->setCursor(cursorShape(n));
}

// ---------------------------------------------------------------- dispatcher

namespace {

// In «ウィンドウ２のツリービュー１の２番目のパス» the longest part ending at a
// top-level "の" after the window's that is a registered name is the
// control; returns the position of that "の" (1-based), or 0.
int controlKeyEnd(ObjectModel& m, const QString& phrase, int windowEnd) {
    // Starts at the last top-level の and steps leftwards, so the longest registered prefix wins.
    // Positions are 1-based, so at - 1 characters come before each の.
    for (int at = findLastTopLevel(phrase, QStringLiteral("の")); at > windowEnd;
         at = findLastTopLevel(phrase, QStringLiteral("の"), at - 1)) {
        if (m.registeredObject(phrase.left(at - 1))) return at;
    }
    return 0;
}

}  // namespace

QString ObjectModel::propertyAccess(bool get, const QString& phrase, const QString& value,
                                    bool quiet) {
    QString objectName, word;
    QObject* object = nullptr;
    // Only the first top-level の splits object from word here. For windows, a longer control key
    // is tried further down.
    const int no = findTopLevel(0, phrase, QStringLiteral("の"));
    if (no > 0) {
        objectName = phrase.left(no - 1);
        word = trimBlanks(phrase.mid(no));
        // Media objects get the first try, and any value they return ends the access.
        if (auto media = media::mediaPropertyAccess(engine, get, objectName, word, value))
            return *media;
        // «メニューのファイルの開くのチェック», «タスクトレイの説明»: no object
        // of those names is looked up (or made).
        if (objectName == QStringLiteral("メニュー"))
            return menus->menuProperty(get, phrase.mid(no), value);
        if (objectName == QStringLiteral("タスクトレイ")) return tray->property(get, word, value);
        object = findObject(objectName, quiet);
    } else {
        // Without の, the word applies to the default object; if that object is gone, the result is
        // kNotFound.
        if (!alive(defaultObject)) return kNotFound;
        object = defaultObject.data();
        objectName = currentObjectName;
        word = trimBlanks(phrase);
    }
    if (!object) return kNotFound;
    // A window followed by further の pieces may name one of its controls by its full key. When
    // such a key is registered, that control replaces the window.
    if (no > 0 && qobject_cast<VELWindow*>(object)) {
        // «ウィンドウ２のボタン１の内容»: a control of another window by its full key.
        if (const int cut = controlKeyEnd(*this, phrase, no); cut > 0) {
            object = registeredObject(phrase.left(cut - 1));
            objectName = phrase.left(cut - 1);
            word = trimBlanks(phrase.mid(cut));
        }
    }
    if (get) return getProperty(object, objectName, word, quiet);
    QString evaluated = value;
    double number = 0;
    // A value with a top-level comma is passed on unevaluated with number 0, so pair words such as
    // 位置 read both parts from the raw text.
    if (findTopLevel(0, value, QStringLiteral("，")) == 0) {
        evaluated = engine.evaluateValue(value);
        number = parseNumber(evaluated).value_or(0);
    }
    // Setting always returns an empty string; failures are reported inside setProperty.
    setProperty(object, word, value, evaluated, number);
    return QString();
}

std::optional<QString> ObjectModel::kindGet(QObject* o, const QString& word) {
    const Kind k = kindOf(o);
    // Timers and run-time controls answer alone. Other kinds try window words, then common words,
    // then their own words, and the first answer wins.
    if (k == Kind::Timer) return timerGet(o, word);
    if (k == Kind::RunTime) return runTimeGet(o, word);
    if (auto v = (k == Kind::Window) ? windowGet(o, word) : std::nullopt) return v;
    if (auto v = commonGet(o, word)) return v;
    return ownGet(o, word);
}

QString ObjectModel::getProperty(QObject* o, const QString& objectName, const QString& word,
                                 bool quiet) {
    const Kind k = kindOf(o);
    std::optional<QString> result;
    // Dialog objects answer only for themselves. A miss is reported unless the access is quiet or
    // the object is unnamed.
    if (auto* dialogs = qobject_cast<QuComdlg*>(o)) {
        if (auto v = dialogs->getProperty(word)) return *v;
        if (!objectName.isEmpty() && !quiet) engine.reportError(102, kStyleInfo, word);
        return kNotFound;
    }
    // Objects of other layers are read as Qt properties, with the word first mapped through
    // vocabulary table 105 when it has an entry there. Booleans read as 1 or 0.
    if (k == Kind::None) {
        // Objects of other layers: read a property of that name, if any.
        const QString mapped = engine.vocabulary().tableValue(105, word);
        const QVariant v = o->property((mapped.isEmpty() ? word : mapped).toUtf8().constData());
        if (!v.isValid()) return kNotFound;
        if (v.typeId() == QMetaType::Bool) return QString::fromLatin1(v.toBool() ? "1" : "0");
        return v.toString();
    }
    result = kindGet(o, word);
    if (result) return *result;
    // Frames never report an unknown word.
    if (k == Kind::Frame) return kNotFound;
    // The unknown-word report is given only for a named object, only while the current window is
    // visible, and only when not quiet.
    if (!objectName.isEmpty() && currentWin && currentWin->isVisible() && !quiet)
        engine.reportError(102, kStyleInfo, word);
    return kNotFound;
}

bool ObjectModel::kindSet(QObject* o, const QString& word, const QString& raw,
                          const QString& evaluated, double number) {
    const Kind k = kindOf(o);
    // Same order as kindGet. Timers receive only the number, not the text.
    if (k == Kind::Timer) return timerSet(o, word, number);
    if (k == Kind::RunTime) return runTimeSet(o, word, raw, evaluated, number);
    if (k == Kind::Window && windowSet(o, word, raw, evaluated, number)) return true;
    if (commonSet(o, word, raw, evaluated, number)) return true;
    return ownSet(o, word, raw, evaluated, number);
}

void ObjectModel::setProperty(QObject* o, const QString& word, const QString& raw,
                              const QString& evaluated, double number) {
    const Kind k = kindOf(o);
    if (auto* dialogs = qobject_cast<QuComdlg*>(o)) {
        if (dialogs->setProperty(word, raw, evaluated, number)) return;
        // errorWord is set after the report, in this branch and at the end of the function.
        engine.reportError(QStringLiteral("102"), kStyleInfo, objectKindName(o) + u'の' + word,
                           word);
        engine.errorWord = word;
        return;
    }
    if (k == Kind::None) {
        const QString mapped = engine.vocabulary().tableValue(105, word);
        // Other-layer objects get the evaluated text as a Qt property; an undeclared name becomes
        // a dynamic property.
        o->setProperty((mapped.isEmpty() ? word : mapped).toUtf8().constData(), evaluated);
        return;
    }
    // Frames silently ignore words that no handler took.
    if (kindSet(o, word, raw, evaluated, number) || k == Kind::Frame) return;
    engine.reportError(QStringLiteral("102"), kStyleInfo, objectKindName(o) + u'の' + word, word);
    engine.errorWord = word;
}

// ---------------------------------------------------------------- the layer's side

QString ObjectModel::readProperty(const QString& text, bool quiet) {
    // Without の and without a default object there is nothing to read, so the lookup is skipped.
    if (!alive(defaultObject) && !text.contains(u'の')) return kNotFound;
    return propertyAccess(true, text, QString(), quiet);
}

bool ObjectModel::isSettableProperty(const QString& name) {
    const int no = findTopLevel(0, name, QStringLiteral("の"));
    if (no == 0) {
        // A phrase without "の" addresses the default object "ついて" named.
        QObject* d = defaultObject.data();
        const QString word = trimBlanks(name);
        // A word the default object can read also counts as settable. The read is quiet, so
        // checking reports nothing.
        return d && (canSet(d, word) || getProperty(d, QString(), word, true) != kNotFound);
    }
    // Media, menu and tray phrases are accepted without checking the word.
    if (media::isMediaObject(name.left(no - 1))) return true;
    if (name.left(no - 1) == QStringLiteral("メニュー") ||
        name.left(no - 1) == QStringLiteral("タスクトレイ"))
        return true;
    QObject* o = findObject(name.left(no - 1), true);
    if (!o) return false;
    QString word = trimBlanks(name.mid(no));
    if (qobject_cast<VELWindow*>(o)) {
        if (const int cut = controlKeyEnd(*this, name, no); cut > 0) {
            o = registeredObject(name.left(cut - 1));
            word = trimBlanks(name.mid(cut));
        }
    }
    // A word that can be set counts, readable or not. Run-time controls know
    // every word they can set, so no read (and no report) decides for them.
    if (kindOf(o) == Kind::RunTime) return canSet(o, word);
    return canSet(o, word) || getProperty(o, QString(), word, true) != kNotFound;
}

void ObjectModel::writeProperty(const QString& name, const QString& rawValue) {
    // Unlike isSettableProperty, this access is not quiet, so a missing object may be reported.
    propertyAccess(false, name, rawValue, false);
}

// ---------------------------------------------------------------- statement

namespace {

// «ボタン１の名前を「OK」に変える»
void change(Engine& e) {
    ObjectModel* m = ObjectModel::of(e);
    if (!m) return;
    // objectOperand holds the property phrase and targetOperand the new value; propertyAccess
    // evaluates the value.
    m->propertyAccess(false, e.objectOperand, e.targetOperand, false);
}

const StatementEntry kStatements[] = {{8, change}};

}  // namespace

void registerPropertyHandlers(HandlerTables& t) {
    t.addStatements(kStatements);
}

}  // namespace vel
