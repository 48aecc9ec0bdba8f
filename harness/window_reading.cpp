// Reading the program's windows: titles, texts, a widget tree dump,
// rectangles and properties, lists and tables, tool tips, the focus, buttons
// by tool tip and window snapshots; and a few window-level actions. Nothing
// found is no error: an empty text, false or a fixed text.
#include "harness/test_api.h"

#include "engine/engine.h"
#include "harness/output.h"
#include "harness/widget_images.h"
#include "harness/widget_lookup.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "ui/windows/window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace kvn {

using namespace harness;

namespace {

// One "widgetTexts" line, or nothing for a widget that shows no text.
std::optional<QString> textLine(QWidget* widget)
{
    // An empty label gives no line, while an empty line edit, check box or text editor still gives
    // its prefix, so a script can see that the field is there.
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().isEmpty() ? std::nullopt : std::optional(QStringLiteral("QLabel: ") + label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return QStringLiteral("QLineEdit: ") + edit->text();
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        return QStringLiteral("QCheckBox [%1]: ").arg(box->isChecked() ? QStringLiteral("x") : QStringLiteral(" "))
               + box->text();
    // Only the last 4000 characters are kept, so a long text gives its newest end if it grows
    // downwards.
    if (auto* editor = qobject_cast<QPlainTextEdit*>(widget))
        return QStringLiteral("QPlainTextEdit: ") + editor->toPlainText().right(4000);
    return std::nullopt;
}

// A document that reads nothing its markup names: the words of a label's
// rich text, without the files a hostile one names.
class WordsOnly : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// What `label` shows, as Qt reads its text.
QString shownText(const QLabel& label)
{
    const Qt::TextFormat format = label.textFormat();
    // Automatic text is judged by the same Qt test the label uses, so plain text holding a stray
    // "<" is not parsed as markup.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label.text())))
        return label.text();
    WordsOnly document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// Writes one line for the widget and then recurses into its children, two blanks deeper per level.
// The window is depth 0, so a maxDepth of 0 gives one line and a negative one none. A hidden
// widget ends its branch: nothing below it is written.
void dumpWidget(QWidget* widget, int depth, int maxDepth, QString& out)
{
    if (depth > maxDepth || !widget->isVisible())
        return;
    // Read as a property, so any class with a "text" works without a cast. A class without one
    // gives an empty text, and the object name stands in.
    QString label = widget->property("text").toString().left(30);
    if (label.isEmpty())
        label = widget->objectName();
    const QSize min = widget->minimumSizeHint();
    // Concatenated, not filled in: a "%1" inside a label stays as it is.
    out += QString(depth * 2, QLatin1Char(' ')) + QString::fromLatin1(className(widget)) + QStringLiteral(" '")
           + label + QStringLiteral("' ") + QString::number(widget->x()) + QLatin1Char(',')
           + QString::number(widget->y()) + QLatin1Char(' ') + QString::number(widget->width()) + QLatin1Char('x')
           + QString::number(widget->height()) + QStringLiteral(" min=") + QString::number(min.width())
           + QLatin1Char('x') + QString::number(min.height()) + QLatin1Char('\n');
    // Children include layouts, actions and other objects that are not widgets; the type test is
    // what makes the static cast valid. The positions written above are relative to the parent,
    // unlike those of rectText.
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            dumpWidget(static_cast<QWidget*>(child), depth + 1, maxDepth, out);
    }
}

// Names the widgets between `widget` and `window`, innermost first and without either end: a
// button in "row" inside "panel" gives "row>panel", and a direct child of the window gives an
// empty text. An unnamed ancestor goes by its class.
QString ancestorPath(QWidget* widget, QWidget* window)
{
    QStringList names;
    for (QWidget* at = widget->parentWidget(); at && at != window; at = at->parentWidget())
        names.append(at->objectName().isEmpty() ? QString::fromLatin1(className(at)) : at->objectName());
    return names.join(QLatin1Char('>'));
}

}  // namespace

QString TestApi::windows()
{
    QStringList titles;
    // The empty title matches every visible window; one without a title leaves an empty entry
    // between the bars.
    for (QWidget* window : visibleWindows(QString()))
        titles.append(window->windowTitle());
    return titles.join(QLatin1Char('|'));
}

QString TestApi::activeWindow()
{
    QWidget* window = QApplication::activeWindow();
    return window ? window->windowTitle() : QString();
}

bool TestApi::activate(const QString& title)
{
    QWidget* window = findWindow(title);
    if (!window)
        return false;
    // Raising changes the stacking and activating asks for the keyboard focus. The platform
    // decides on the request, so true means that the window was found, not that it is active
    // already.
    window->raise();
    window->activateWindow();
    return true;
}

QString TestApi::windowParent(const QString& title)
{
    const QList<QWidget*> windows = visibleWindows(title);
    if (windows.isEmpty())
        return QStringLiteral("(no window)");
    // The parent may be a widget deep inside another window, so its top-level window supplies the
    // title. An empty text means no parent, or a parent window without a title; a missing window
    // has its own fixed text above.
    QWidget* parent = windows.first()->parentWidget();
    return parent ? parent->window()->windowTitle() : QString();
}

// Collects a line for each visible text widget of every matching window. Label text comes as it is
// stored, markup included; shownTexts gives the words instead.
QString TestApi::widgetTexts(const QString& title)
{
    QStringList lines;
    for (QWidget* window : visibleWindows(title)) {
        for (QWidget* widget : descendants(window)) {
            if (!widget->isVisible())
                continue;
            if (const auto line = textLine(widget))
                lines.append(*line);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString TestApi::shownTexts(const QString& title)
{
    QStringList lines;
    for (QWidget* window : visibleWindows(title)) {
        QList<QWidget*> widgets = descendants(window);
        // The descendants leave out the window itself, and a top-level window can be a label, as a
        // tool tip is; without this its text would be missed.
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            const auto* label = qobject_cast<QLabel*>(widget);
            if (label && label->isVisible() && !label->text().isEmpty())
                lines.append(QStringLiteral("QLabel: ") + shownText(*label));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void TestApi::textsLater(const QString& title, int ms)
{
    // The callback holds a copy of the title and a reference to the engine, but not `this`, so the
    // TestApi that started it may be gone when it fires. The engine must still be there. A
    // negative delay counts as 0, which still waits for the event loop, and the timer lapses if
    // the application object goes first.
    QTimer::singleShot(std::max(ms, 0), qApp, [&engine = engine_, title] {
        TestApi api(nullptr, engine);
        QString texts = api.widgetTexts(title);
        // Keeps the report on one printed line: two texts "a" and "b" come out as "a | b".
        texts.replace(QLatin1Char('\n'), QStringLiteral(" | "));
        printLine(QStringLiteral("[later] texts %1: %2").arg(title, texts));
    });
}

QString TestApi::dumpWidgets(const QString& title, int maxDepth)
{
    QString out;
    for (QWidget* window : visibleWindows(title))
        dumpWidget(window, 0, maxDepth, out);
    return out;
}

// Gives the first visible match in the order of descendants, by part of the class name or by the
// whole object name. A missing window and a missing widget both give an empty text.
QString TestApi::widgetRect(const QString& title, const QString& className)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    for (QWidget* widget : descendants(window)) {
        if (widget->isVisible() && classOrName(widget, className))
            return rectText(widget);
    }
    return {};
}

// As widgetRect, but with every visible match, joined by ";": two buttons may give
// "0,0,80,24;90,0,80,24".
QString TestApi::widgetRects(const QString& title, const QString& className)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    QStringList rects;
    for (QWidget* widget : descendants(window)) {
        if (widget->isVisible() && classOrName(widget, className))
            rects.append(rectText(widget));
    }
    return rects.join(QLatin1Char(';'));
}

QString TestApi::widgetProperty(const QString& title, const QString& name, const QString& prop)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    for (QWidget* widget : descendants(window)) {
        // Only the object name counts here, and it must match in full. A property the widget lacks
        // reads as an empty text, the same as a widget that is not found.
        if (widget->objectName() == name && widget->isVisible())
            return widget->property(prop.toUtf8().constData()).toString();
    }
    return {};
}

// Joins the rows of a list with "|" and the lists with "||", and marks the current row with "*":
// two lists may give "One|*Two||Red". An empty list still takes its place between the double bars.
QString TestApi::listItems(const QString& title)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    QStringList lists;
    for (QWidget* widget : descendants(window)) {
        // Item widgets and views over a model alike (the List panel's rows).
        auto* list = qobject_cast<QListView*>(widget);
        if (!list || !list->isVisible() || !list->model())
            continue;
        // A view may show only the rows below one index of its model, so the rows are counted and
        // fetched under that root. Without a current row the index is invalid and equals none of
        // them.
        const QModelIndex root = list->rootIndex(), current = list->currentIndex();
        QStringList items;
        for (int i = 0; i < list->model()->rowCount(root); ++i) {
            const QModelIndex index = list->model()->index(i, list->modelColumn(), root);
            items.append((index == current ? QStringLiteral("*") : QString()) + index.data().toString());
        }
        lists.append(items.join(QLatin1Char('|')));
    }
    return lists.join(QStringLiteral("||"));
}

// Finds the first row whose text equals `text` and gives the centre of its rectangle in window
// coordinates, the ones tooltipAt and widgetAt take. Nothing is scrolled, so a row out of sight
// gives a point outside the visible part of the list.
QString TestApi::listItemAt(const QString& title, const QString& text)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    for (QWidget* widget : descendants(window)) {
        // A tree's top-level rows by their first column.
        if (auto* tree = qobject_cast<QTreeWidget*>(widget); tree && tree->isVisible()) {
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = tree->topLevelItem(i);
                if (item->text(0) != text)
                    continue;
                // Item rectangles are in the viewport's coordinates. Mapping from the tree itself
                // would leave out its frame and header and put the point too high.
                const QPoint centre = tree->viewport()->mapTo(window, tree->visualItemRect(item).center());
                return QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y());
            }
        }
        // A tree without the row also gets here; it is no list view, so the cast gives null and
        // the search moves on.
        auto* list = qobject_cast<QListView*>(widget);
        if (!list || !list->isVisible() || !list->model())
            continue;
        const QModelIndex root = list->rootIndex();
        for (int i = 0; i < list->model()->rowCount(root); ++i) {
            const QModelIndex index = list->model()->index(i, list->modelColumn(), root);
            if (index.data().toString() != text)
                continue;
            const QPoint centre = list->viewport()->mapTo(window, list->visualRect(index).center());
            return QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y());
        }
    }
    return {};
}

// Covers lists, tables and trees alike, by the first column of their top rows, without a mark for
// the current or selected row. The separators are those of listItems.
QString TestApi::viewRows(const QString& title)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    QStringList views;
    for (QWidget* widget : descendants(window)) {
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        // A table's headers view its model too; they are not views of their own.
        if (!view || !view->isVisible() || !view->model() || qobject_cast<QHeaderView*>(view))
            continue;
        QStringList rows;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            rows.append(view->model()->index(row, 0, root).data().toString());
        views.append(rows.join(QLatin1Char('|')));
    }
    return views.join(QStringLiteral("||"));
}

// Reads the first visible table widget and stops there, even when it has no rows; trees are looked
// at only if there is no such table. Selected rows start with "*".
QString TestApi::tableRows(const QString& title)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    for (QWidget* widget : descendants(window)) {
        auto* table = qobject_cast<QTableWidget*>(widget);
        if (!table || !table->isVisible())
            continue;
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem* item = table->item(row, column);
                // A cell that was never filled has no item. Its empty text keeps the later cells
                // in their columns.
                cells.append(item ? item->text() : QString());
            }
            // True only if every cell of the row is selected, so a single chosen cell leaves the
            // row unmarked.
            const bool selected =
                table->selectionModel() && table->selectionModel()->isRowSelected(row, table->rootIndex());
            rows.append((selected ? QStringLiteral("*") : QString()) + cells.join(QStringLiteral(" \u00A6 ")));
        }
        return rows.join(QLatin1Char('\n'));
    }
    // Else a tree's top-level rows, with every column.
    for (QWidget* widget : descendants(window)) {
        auto* tree = qobject_cast<QTreeWidget*>(widget);
        if (!tree || !tree->isVisible())
            continue;
        QStringList rows;
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = tree->topLevelItem(row);
            QStringList cells;
            for (int column = 0; column < tree->columnCount(); ++column)
                cells.append(item->text(column));
            rows.append((item->isSelected() ? QStringLiteral("*") : QString()) + cells.join(QStringLiteral(" \u00A6 ")));
        }
        return rows.join(QLatin1Char('\n'));
    }
    return {};
}

QString TestApi::statusText()
{
    QStringList texts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Main windows are searched whether visible or not, and so are their labels, so the status
        // can be read while the window is minimised or hidden.
        if (!window->inherits("QMainWindow"))
            continue;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral("CPU")))
                texts.append(label->text());
        }
    }
    return texts.join(QLatin1Char('\n'));
}

// Brings up a tool tip without moving the mouse: sends the help event to the deepest child at the
// point, lets Qt show the tip, then looks for the tip's window among all widgets. Gives an empty
// text if no tip appears.
QString TestApi::tooltipAt(const QString& title, int x, int y, const QString& png)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    QWidget* target = widgetAt(window, QPoint(x, y));
    // The event needs the point in the target's own coordinates, since a widget such as an item
    // view chooses its tip by position.
    const QPoint local = target->mapFrom(window, QPoint(x, y));
    QHelpEvent help(QEvent::ToolTip, local, target->mapToGlobal(local));
    QApplication::sendEvent(target, &help);
    QApplication::processEvents();
    for (QWidget* widget : QApplication::allWidgets()) {
        // Qt's tip window is a private class, so it can only be told by its class name; it derives
        // from QLabel, which lets the text be read below.
        if (!widget->isVisible() || qstrcmp(className(widget), "QTipLabel") != 0)
            continue;
        // The picture is an extra: an empty path skips it, and the text comes back whether or not
        // it was saved.
        if (!png.isEmpty())
            widgetImage(widget).save(png);
        const auto* label = qobject_cast<QLabel*>(widget);
        return label ? shownText(*label) : QString();
    }
    return {};
}

QString TestApi::focusClass(const QString& title)
{
    QWidget* window = findWindow(title);
    // This is the window's own focus widget, which Qt remembers while another window is active, so
    // the answer does not depend on the program being in front.
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (!focus)
        return {};
    // The colon stays when the object has no name, as in "QLineEdit:".
    return QString::fromLatin1(className(focus)) + QLatin1Char(':') + focus->objectName();
}

namespace {

// The visible buttons of `title` that `wanted` picks, each as its rectangle
// and its path; ";" between them.
QString buttonsWhere(const QString& title, const std::function<bool(const QAbstractButton&)>& wanted)
{
    QWidget* window = TestApi::findWindow(title);
    if (!window)
        return {};
    QStringList entries;
    for (QWidget* widget : descendants(window)) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button && button->isVisible() && wanted(*button))
            entries.append(rectText(widget) + QLatin1Char(' ') + ancestorPath(widget, window));
    }
    return entries.join(QLatin1Char(';'));
}

}  // namespace

QString TestApi::tipButtons(const QString& title, const QString& tip)
{
    return buttonsWhere(title, [&](const QAbstractButton& button) { return button.toolTip() == tip; });
}

QString TestApi::textButtons(const QString& title, const QString& text)
{
    // Drops the "&" that marks a shortcut letter, so "Save" finds a button written "&Save". The
    // copy is needed because remove() changes the string it is called on.
    return buttonsWhere(title,
                        [&](const QAbstractButton& button) { return QString(button.text()).remove(QLatin1Char('&')) == text; });
}

bool TestApi::snapshotWindow(const QString& title, const QString& png)
{
    QWidget* window = findWindow(title);
    // False for a missing window, and also if the image is empty or the file cannot be written.
    return window && widgetImage(window).save(png);
}

bool TestApi::selectTab(const QString& title, const QString& tab)
{
    for (QWidget* window : visibleWindows(title)) {
        // The first matching window with tabs takes the request. True says that such a window was
        // found; whether it has the named tab is not reported.
        if (auto* tabbed = qobject_cast<TabbedWindow*>(window)) {
            tabbed->showTab(tab);
            return true;
        }
    }
    return false;
}

// Walks an input's context menu along a path such as "Title/Submenu/Entry" and runs what the last
// part names, without showing a menu. Each part matches by its beginning and the first match wins.
// Returns the texts passed on the way, joined by " / ", or an empty text if a part is not found.
QString TestApi::inputMenu(const QString& key, const QString& path)
{
    const InputState* input = engine_.store().inputByKey(key.toStdString());
    if (!input)
        return {};
    const QStringList parts = path.split(QLatin1Char('/'));
    const InputMenuItem* item = nullptr;
    for (const InputMenuItem& candidate : InputMenuRegistry::instance().items()) {
        // An item without a condition of its own applies to every input; one whose condition fails
        // is passed over, so a later item with the same beginning can still match.
        if (candidate.title.startsWith(parts.first()) && (!candidate.appliesTo || candidate.appliesTo(*input))) {
            item = &candidate;
            break;
        }
    }
    if (!item)
        return {};
    const std::string inputKey = key.toStdString();
    if (!enabledFor(*item, *input))
        return item->title + QStringLiteral(" (disabled)");  // shown, but it cannot be chosen
    if (parts.size() == 1) {
        // Copied before the action runs, so the return value does not rest on the item still being
        // there afterwards.
        const QString title = item->title;
        if (item->action)
            item->action(inputKey);
        return title;
    }
    if (!item->buildMenu)
        return {};
    // Owns the menu and what is built under it until the call returns, so the entries outlive the
    // trigger below.
    auto root = std::make_unique<QMenu>();
    item->buildMenu(root.get(), inputKey);
    QString text = item->title;
    QMenu* menu = root.get();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->text().startsWith(parts[i])) {
                found = action;
                break;
            }
        }
        if (!found)
            return {};
        text += QStringLiteral(" / ") + found->text() + (found->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        const bool last = i == parts.size() - 1;
        if (QMenu* sub = found->menu()) {
            // Menus that fill themselves do so on this signal, which Qt sends only when a menu is
            // shown. Without it the next round could search an empty menu. A path that ends on a
            // submenu gets this far and triggers nothing.
            Q_EMIT sub->aboutToShow();
            menu = sub;
        } else if (last) {
            found->trigger();
        } else {
            // An entry without a submenu cannot lead to the parts that remain.
            return {};
        }
    }
    return text;
}

void TestApi::closeWindows()
{
    // Guarded: a window that asks before closing runs a nested loop, in
    // which toasts and other windows may be deleted.
    QList<QPointer<QWidget>> windows;
    // The whole list is taken before the first close, because closing changes the list of
    // top-level widgets.
    for (QWidget* window : visibleWindows(QString()))
        windows << window;
    for (const QPointer<QWidget>& window : windows)
        if (window && !window->inherits("QMainWindow"))
            window->close();
}

QString TestApi::resizeMain(int w, int h)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->inherits("QMainWindow"))
            continue;
        // The size is meant for the normal state, so minimised and maximised are cleared first;
        // the other state flags stay as they are.
        window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        window->resize(w, h);
        QApplication::processEvents();
        // Reports the size the window really took: its minimum size can make it larger than asked.
        // Only the first main window is resized.
        return QStringLiteral("%1x%2").arg(window->width()).arg(window->height());
    }
    return {};
}

QString TestApi::resizeWindow(const QString& title, int w, int h)
{
    QWidget* window = findWindow(title);
    if (!window)
        return {};
    // Unlike resizeMain, this leaves the window state alone.
    window->resize(w, h);
    QApplication::processEvents();
    return QStringLiteral("%1x%2").arg(window->width()).arg(window->height());
}

void TestApi::minimizeMain(bool on)
{
    // Goes through all main windows, not just the first.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->inherits("QMainWindow"))
            continue;
        if (on)
            window->showMinimized();
        else
            window->showNormal();
    }
}

}  // namespace kvn
