// The Title Designer's editing commands: the Edit menu, the keys (matched
// by physical key so a Cyrillic layout keeps Ctrl+C), and the layer
// commands delete, duplicate, move and nudge.
#include "app/key_names.h"
#include "titles/designer/design_canvas.h"
#include "titles/designer/title_clipboard.h"
#include "titles/designer/title_designer.h"
#include "titles/designer/title_document.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

// A null widget counts as no text focus, and a combo box counts only when it is editable.
// keyAction uses the answer to leave typing keys to the field that has the focus.
bool isTextFocus(const QWidget* w)
{
    if (!w)
        return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

// Looks at the formats on the clipboard and not at their content, so Paste can be enabled for
// plain text in which pasteLayers then finds no layers and changes nothing.
bool clipboardCanPaste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && (data->hasFormat(titles::kTitleLayersMime) || data->hasUrls() || data->hasText());
}

// The Ctrl (or Meta) keys: key, Shift wanted (-1 either), works in a text field, command.
struct CtrlKey {
    int key;
    int shift;
    bool inText;
    void (*run)(TitleDesigner&);
};
// The first row whose key and Shift both fit decides. Ctrl+Shift+Z passes over {'Z', 0}, because
// Shift is down, and stops at {'Z', 1}, which redoes. Ctrl+Shift+D fits no row and yields no
// command. The brackets take -1, so Shift makes no difference to them.
const CtrlKey kCtrlKeys[] = {
    {'S', 0, true, [](TitleDesigner& d) { d.saveCurrent(); }},
    {'S', 1, true, [](TitleDesigner& d) { d.saveAs(); }},
    {'N', 0, true, [](TitleDesigner& d) { d.newTitle(); }},
    {'O', 0, true, [](TitleDesigner& d) { d.openDialog(); }},
    {'O', 1, true, [](TitleDesigner& d) { d.openLast(); }},
    {'D', 0, true, [](TitleDesigner& d) { d.duplicateLayer(d.selected); }},
    {'C', 0, false, [](TitleDesigner& d) { d.copyLayer(false); }},
    {'X', 0, false, [](TitleDesigner& d) { d.copyLayer(true); }},
    {'V', 0, false, [](TitleDesigner& d) { d.pasteLayers(); }},
    {'Z', 0, false, [](TitleDesigner& d) { d.undoRedo(false); }},
    {'Z', 1, false, [](TitleDesigner& d) { d.undoRedo(true); }},
    {'Y', 0, false, [](TitleDesigner& d) { d.undoRedo(true); }},
    {']', -1, false, [](TitleDesigner& d) { d.moveLayer(d.selected, 1); }},
    {'[', -1, false, [](TitleDesigner& d) { d.moveLayer(d.selected, -1); }},
};

}  // namespace

// The key text after the tab is for display: no shortcut is set on the action, and the key press
// itself is matched in keyAction. A key changed here must be changed there too.
void addMenuEntry(QMenu* menu, const QString& label, const QString& keys, bool enabled, std::function<void()> run)
{
    QAction* action =
        menu->addAction(label + QLatin1Char('\t') + QKeySequence(keys).toString(QKeySequence::NativeText));
    QObject::connect(action, &QAction::triggered, menu, std::move(run));
    action->setEnabled(enabled);
}

void TitleDesigner::editMenu(QWidget* anchor)
{
    const bool layer = hasSelection();
    const int count = int(layers().size());
    QMenu menu(this);
    // An edit step still open can be undone as well, so an empty undo stack alone does not grey
    // the entry.
    addMenuEntry(&menu, "Undo", "Ctrl+Z", !undoStack.empty() || stepOpen, [this] { undoRedo(false); });
    addMenuEntry(&menu, "Redo", "Ctrl+Shift+Z", !redoStack.empty(), [this] { undoRedo(true); });
    menu.addSeparator();
    addMenuEntry(&menu, "Cut Layer", "Ctrl+X", layer, [this] { copyLayer(true); });
    addMenuEntry(&menu, "Copy Layer", "Ctrl+C", layer, [this] { copyLayer(false); });
    addMenuEntry(&menu, "Paste", "Ctrl+V", clipboardCanPaste(), [this] { pasteLayers(); });
    addMenuEntry(&menu, "Duplicate Layer", "Ctrl+D", layer, [this] { duplicateLayer(selected); });
    addMenuEntry(&menu, "Delete Layer", "Del", layer, [this] { deleteLayer(selected); });
    menu.addSeparator();
    // Forward means a higher index. With 3 layers, index 2 is the front one and the entry is
    // disabled, in line with moveLayer, which refuses a target of 3.
    addMenuEntry(&menu, "Bring Forward", "Ctrl+]", layer && selected < count - 1, [this] { moveLayer(selected, 1); });
    addMenuEntry(&menu, "Send Backward", "Ctrl+[", layer && selected > 0, [this] { moveLayer(selected, -1); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Arrows: nudge 1 px \u00B7 Shift+Arrows: 10 px"))->setEnabled(false);
    menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// Decides what a key would do without doing it: the result is a closure to run later, or an empty
// function when the key is not for the designer. eventFilter relies on this, since it asks twice
// for one key stroke.
std::function<void()> TitleDesigner::keyAction(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    // On Windows AltGr arrives as Ctrl+Alt, so without this test characters typed with it, such as
    // brackets on some layouts, would be taken for commands.
    if (mods & Qt::AltModifier)
        return {};
    QWidget* focus = focusWidget();
    const bool textFocus = isTextFocus(focus);
    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
        const int key = keyEventName(event);
        const bool shift = mods & Qt::ShiftModifier;
        for (const CtrlKey& k : kCtrlKeys) {
            if (k.key != key || (k.shift >= 0 && bool(k.shift) != shift))
                continue;
            // Duplicate works in a text field with Ctrl, not with Meta.
            const bool allowed = !textFocus || (k.inText && (k.key != 'D' || (mods & Qt::ControlModifier)));
            // An empty result hands the key back to the field, whose own copy, paste and undo then
            // work on its text instead of on layers.
            if (!allowed)
                return {};
            return [this, run = k.run] { run(*this); };
        }
        return {};
    }
    if (textFocus)
        return {};
    const int key = event.key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        // Delete removes a layer only while the focus is nowhere, on the window itself, or in the
        // canvas or the layer list. With a button or slider of the panel focused, the key does
        // nothing here.
        const bool place = !focus || focus == this || focus == canvas || focus == layerList ||
                           canvas->isAncestorOf(focus) || layerList->isAncestorOf(focus);
        if (hasSelection() && place)
            return [this] { deleteLayer(selected); };
        return {};
    }
    // The canvas itself must have the focus, so the layer list and the sliders keep the arrow keys
    // for themselves.
    if (hasSelection() && focus == canvas) {
        const double step = (mods & Qt::ShiftModifier) ? 10 : 1;
        switch (key) {
            case Qt::Key_Left:
                return [this, step] { nudge(-step, 0); };
            case Qt::Key_Right:
                return [this, step] { nudge(step, 0); };
            case Qt::Key_Up:
                return [this, step] { nudge(0, -step); };
            case Qt::Key_Down:
                return [this, step] { nudge(0, step); };
            default:
                break;
        }
    }
    return {};
}

// Qt offers a key as ShortcutOverride before it looks for shortcuts. Accepting that event makes
// the key come back as an ordinary KeyPress, and the command runs then, once. Both passes ask
// keyAction, so they agree on which keys are taken.
bool TitleDesigner::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // Dialogs and menus opened from the designer are windows of their own, so their keys pass
    // through untouched.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    std::function<void()> action = keyAction(*static_cast<QKeyEvent*>(event));
    if (!action)
        return false;
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    action();
    return true;
}

void TitleDesigner::deleteLayer(int index)
{
    if (index < 0 || index >= int(layers().size()))
        return;
    settle();
    layers().erase(layers().begin() + index);
    const int count = int(layers().size());
    // The selection stays at the same index, which now holds the next layer, or steps back at the
    // end. Deleting index 2 of 3 leaves a count of 2 and selects 1; deleting the last remaining
    // layer gives -1.
    selected = count == 0 ? -1 : std::max(0, std::min(index, count - 1));
    afterEdit(true);
    buildProps();
    settle();
}

void TitleDesigner::duplicateLayer(int index)
{
    if (index < 0 || index >= int(layers().size()))
        return;
    settle();
    // A copy by value, because the insert below can move the array's elements and would leave a
    // reference dangling.
    Json copy = layers()[index];
    copy["name"] = titles::uniqueLayerName(doc, titles::stringOr(copy, "name", ""), -1);
    copy["x"] = titles::numberOr(copy, "x", 0) + 20.0;
    copy["y"] = titles::numberOr(copy, "y", 0) + 20.0;
    // The copy goes directly in front of its original: duplicating index 1 of 3 puts it at 2 and
    // moves the old 2 to 3.
    layers().insert(layers().begin() + index + 1, std::move(copy));
    selected = index + 1;
    afterEdit(true);
    buildProps();
    settle();
}

void TitleDesigner::moveLayer(int index, int offset)
{
    const int target = index + offset;
    // The index needs its own lower check: -1 with an offset of 1 gives target 0, which would pass
    // alone.
    if (index < 0 || target < 0 || target >= int(layers().size()) || index >= int(layers().size()))
        return;
    settle();
    std::swap(layers()[index], layers()[target]);
    selected = target;
    afterEdit(true);
    buildProps();
    settle();
}

// Goes through setLayerProps with no structural key, so unlike the commands above it neither
// settles nor rebuilds the panel; syncGeometry refreshes the spin boxes.
void TitleDesigner::nudge(double dx, double dy)
{
    if (!hasSelection())
        return;
    const Json& layer = layers()[selected];
    setLayerProps(selected,
                  Json{{"x", titles::numberOr(layer, "x", 0) + dx}, {"y", titles::numberOr(layer, "y", 0) + dy}});
}

}  // namespace kvn
