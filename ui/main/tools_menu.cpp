// The Tools menu and the dialog that picks its favourites.
#include "ui/main/tools_menu.h"

#include "app/window_list.h"
#include "ui/kit/layout_store.h"
#include "ui/main/notices.h"
#include "ui/main/window_glue.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>

namespace kvn {

namespace {

// A missing key means the built-in favourites apply, whereas a stored empty list means the user
// unticked everything.
const QString kFavouritesKey = QStringLiteral("toolsFavourites");
const QString kGeneral = QStringLiteral("General");

// A null `dialog` marks the one tool that allTools opens through openOrNotice instead of by dialog
// name.
struct FixedTool {
    const char* title;
    const char* dialog;
};
// Dialogs by registry name; the Audio Bus Manager has its own opener.
const FixedTool kFixedTools[] = {
    {"Data Sources Manager", "dataSources"},
    {"Triggers Manager", "triggers"},
    {"Audio Bus Manager", nullptr},
    {"Title Designer", "titleDesigner"},
    {"Video Tools", "videoTools"},
    {"Media Converter", "mediaConverter"},
    {"Diagnostics", "diagnostics"},
    {"Open Web Controller in Browser", "webController"},
};

// Matched against tool titles character by character, including the ellipsis and the double space.
// A title without a matching tool simply adds nothing to the menu, so renaming a tool means
// changing it here too.
const char* const kBuiltInFavourites[] = {
    "Title Designer", "Data Sources Manager", "Triggers Manager", "Audio Bus Manager",
    "Production Clocks", "Rundown", "Teleprompter", "Macros", "Multi-Box Layouts…",
    "Command Palette  (Ctrl/Cmd+K)"};

// The distinct groups in order of first occurrence.
QStringList groupsOf(const std::vector<ToolEntry>& tools)
{
    QStringList groups;
    for (const ToolEntry& tool : tools)
        if (!groups.contains(tool.group))
            groups << tool.group;
    return groups;
}

void addToolAction(QMenu* menu, const ToolEntry& tool)
{
    // The opener is copied into the action, because the vector it comes from is gone once the menu
    // has been filled. A tool without an opener still gets an entry, which does nothing.
    menu->addAction(tool.title, [open = tool.open] {
        if (open)
            open();
    });
}

}  // namespace

// The fixed tools come first, which makes General the first section. The list is built anew on
// each call, so windows registered in the meantime are included.
std::vector<ToolEntry> allTools()
{
    std::vector<ToolEntry> tools;
    for (const FixedTool& fixed : kFixedTools) {
        const QString title = QString::fromUtf8(fixed.title);
        const char* dialog = fixed.dialog;
        // Both branches are wrapped in std::function because two lambdas have different types and
        // the conditional needs a common one.
        tools.push_back({title, kGeneral, dialog ? std::function<void()>([dialog] {
                                                       runFunctionOrNotice(QLatin1String(dialog));
                                                   })
                                                 : std::function<void()>([title] { openOrNotice("audioBusManager", title); })});
    }
    // An entry whose group is itself called General joins the fixed tools' section.
    for (const WindowEntry& entry : windowList().entries())
        tools.push_back({entry.title, entry.group.isEmpty() ? QStringLiteral("More") : entry.group, entry.open});
    return tools;
}

QStringList toolsFavourites()
{
    QSettings& settings = layoutSettings();
    // Tests for the key rather than for an empty value, so that a user who cleared all favourites
    // doesn't get the defaults back.
    if (settings.contains(kFavouritesKey))
        return settings.value(kFavouritesKey).toStringList();
    QStringList favourites;
    for (const char* title : kBuiltInFavourites)
        favourites << QString::fromUtf8(title);
    return favourites;
}

void fillToolsMenu(QMenu* menu)
{
    const std::vector<ToolEntry> tools = allTools();
    const QStringList favourites = toolsFavourites();
    // Favourites appear in the order of the tools, not in the order they were stored.
    for (const ToolEntry& tool : tools)
        if (favourites.contains(tool.title, Qt::CaseSensitive))
            addToolAction(menu, tool);
    menu->addSeparator();
    // A vector, not a map, so that the submenus keep the order in which their groups first occur
    // instead of being sorted by name.
    std::vector<std::pair<QString, QMenu*>> sections;
    for (const ToolEntry& tool : tools) {
        auto section = std::find_if(sections.begin(), sections.end(),
                                    [&](const auto& s) { return s.first == tool.group; });
        // insert may move the vector's storage, so the iterator is replaced by the one it returns
        // before it is used below.
        if (section == sections.end())
            section = sections.insert(sections.end(), {tool.group, menu->addMenu(tool.group)});
        addToolAction(section->second, tool);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Customize Tools Menu…"), [] { customizeToolsMenu(); });
}

void showToolsMenu(const QPoint& anchor)
{
    QMenu menu;
    fillToolsMenu(&menu);
    // Opens upwards, with the anchor at the bottom left: at y = 1000 a menu 300 pixels high starts
    // at 700. The size is known only after filling. exec blocks until the menu closes, which is
    // why it can live on the stack.
    menu.exec(QPoint(anchor.x(), anchor.y() - menu.sizeHint().height()));
}

void customizeToolsMenu()
{
    auto* window = new Window(QStringLiteral("Customize Tools Menu"), 420, 560, mainWindow(), false);
    // show() at the end returns at once, so the window has to outlive this function; closing it by
    // whichever button also deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(true);
    auto* note = new QLabel(
        QStringLiteral("Ticked tools are listed at the top of the Tools menu; all of them stay in its sections below."),
        window->body);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    window->bodyLayout->addWidget(note);
    auto* list = new QListWidget(window->body);
    window->bodyLayout->addWidget(list, 1);

    const QStringList favourites = toolsFavourites();
    std::vector<ToolEntry> tools = allTools();
    const QStringList groups = groupsOf(tools);
    // Brings each group's tools together, because the loop below writes a header whenever the
    // group changes. Tools in groups General, A, B, A become General, A, A, B; the stable sort
    // keeps the order within a group.
    std::stable_sort(tools.begin(), tools.end(), [&](const ToolEntry& a, const ToolEntry& b) {
        return groups.indexOf(a.group) < groups.indexOf(b.group);
    });
    // Points into `tools`, which must not be changed while the loop runs.
    const QString* previous = nullptr;
    for (const ToolEntry& tool : tools) {
        if (!previous || *previous != tool.group) {
            auto* header = new QListWidgetItem(tool.group, list);
            // Without flags a header can't be selected or ticked. It has no check state either, so
            // the OK handler passes over it.
            header->setFlags(Qt::NoItemFlags);
            QFont bold = header->font();
            bold.setWeight(QFont::Bold);
            header->setFont(bold);
        }
        previous = &tool.group;
        auto* item = new QListWidgetItem(QStringLiteral("   ") + tool.title, list);
        // The displayed text is indented, so the exact title is stored separately for OK to save.
        item->setData(Qt::UserRole, tool.title);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(favourites.contains(tool.title, Qt::CaseSensitive) ? Qt::Checked : Qt::Unchecked);
    }

    QPushButton* reset = window->addButton(QStringLiteral("Default"), false, true);
    QPushButton* ok = window->addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = window->addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(reset, &QPushButton::clicked, window, [window] {
        // Removing the key, rather than writing the default titles, leaves toolsFavourites to
        // supply the built-in list. The current ticks are ignored.
        layoutSettings().remove(kFavouritesKey);
        window->close();
    });
    QObject::connect(ok, &QPushButton::clicked, window, [window, list] {
        // Two tools of one title share their favourite, stored once.
        QStringList ticked;
        for (int i = 0; i < list->count(); ++i) {
            const QString title = list->item(i)->data(Qt::UserRole).toString();
            if (list->item(i)->checkState() == Qt::Checked && !ticked.contains(title))
                ticked << title;
        }
        // The stored list is replaced as a whole, so a favourite whose tool isn't listed at the
        // moment is dropped. An empty list is written as well.
        layoutSettings().setValue(kFavouritesKey, ticked);
        layoutSettings().sync();
        window->close();
    });
    QObject::connect(cancel, &QPushButton::clicked, window, &QWidget::close);
    window->show();
}

}  // namespace kvn
