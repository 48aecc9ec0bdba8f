// The quick Add Input menu and its file and folder questions.
#include "ui/main/add_input_menu.h"

#include "app/input_pages.h"
#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "ui/kit/icons.h"
#include "ui/main/notices.h"
#include "ui/windows/message_boxes.h"

#include <QFileDialog>
#include <QMenu>
#include <QStandardPaths>
#include <functional>

namespace kvn {

namespace {

// The shared last step of the plain items and both browse functions. The empty default source
// serves the types that are added without a file or folder.
void addInputOfType(Engine& engine, const std::string& type, const InputSource& source = {})
{
    warnOnFailure([&] { engine.inputList().addInput(type, source, std::string()); });
}

// A plain item that adds an input of `type`.
void addTypeItem(QMenu* menu, Engine& engine, const QString& text, const char* type)
{
    // The action keeps the bare pointer and a reference to the engine, so `type` must outlive the
    // menu; the callers pass string literals.
    menu->addAction(text, [&engine, type] { addInputOfType(engine, type); });
}

// Makes a submenu with a single item, so that the dialog opens on the second click and not on the
// kind's name.
void addBrowseMenu(QMenu* menu, const QString& title, std::function<void()> browse)
{
    menu->addMenu(title)->addAction(QStringLiteral("Browse..."), std::move(browse));
}

struct TypeFilter {
    const char* type;
    const char* filter;
};
// Looked up by inputFileFilter, first match winning. In Qt's syntax ";;" parts the filters of the
// dialog's list and the patterns stand in brackets, separated by spaces.
const TypeFilter kInputFileFilters[] = {
    {"Video", "Video (*.mp4 *.mov *.m4v *.webm *.mkv *.avi *.mpg *.mpeg *.ts *.mts *.m2ts *.wmv *.flv *.mxf *.gif);;"
              "All files (*)"},
    {"Image", "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff *.tga);;All files (*)"},
    {"AudioFile", "Audio (*.mp3 *.wav *.m4a *.aac *.flac *.ogg *.opus *.wma *.aiff);;All files (*)"},
    {"PowerPoint", "Presentations (*.pptx *.pptm *.ppsx *.ppsm *.potx *.ppt *.pps *.key *.odp *.pdf);;All files (*)"},
};

}  // namespace

void openInputSelect(const WindowOpeners* openers, const QString& kind)
{
    openOrNotice(openers, kOpenInputSelect, kind, "inputSelect", QStringLiteral("Add Input"));
}

QString inputFileFilter(const QString& type)
{
    for (const TypeFilter& row : kInputFileFilters)
        if (type == QLatin1String(row.type))
            return QLatin1String(row.filter);
    // A type without a row can still be browsed for, with no limit on the file's kind.
    return QStringLiteral("All files (*)");
}

// Blocks until the dialog closes. The dialog starts in the user's movies folder for every type,
// images and audio included.
void browseForInput(Engine& engine, const QString& type)
{
    const QString file =
        QFileDialog::getOpenFileName(mainWindow(), QStringLiteral("Open"),
                                     QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
                                     inputFileFilter(type));
    // An empty name means the dialog was cancelled; nothing is added.
    if (file.isEmpty())
        return;
    InputSource source;
    // toStdString gives UTF-8, so names beyond ASCII keep their characters.
    source.path = file.toStdString();
    addInputOfType(engine, type.toStdString(), source);
}

void browsePhotosFolder(Engine& engine)
{
    const QString folder = QFileDialog::getExistingDirectory(mainWindow(), QStringLiteral("Select Folder"), QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    InputSource source;
    source.path = folder.toStdString();
    addInputOfType(engine, "Photos", source);
}

// The actions copy the openers pointer and refer to the engine, so those two must outlive the
// menu's entries while `context` itself need not.
void fillAddInputMenu(QMenu* menu, Engine& engine, const ModuleContext& context)
{
    const WindowOpeners* openers = context.windowOpeners;
    // Returns the action to run later rather than browsing now; its `type` is again a literal kept
    // by pointer.
    const auto browse = [&engine](const char* type) {
        return [&engine, type] { browseForInput(engine, QLatin1String(type)); };
    };
    addTypeItem(menu, engine, QStringLiteral("Blank"), "Blank");
    addTypeItem(menu, engine, QStringLiteral("Colour Bars"), "ColourBars");
    addBrowseMenu(menu, QStringLiteral("Video"), browse("Video"));
    menu->addMenu(QStringLiteral("Title"))->addAction(QStringLiteral("More..."),
                                                      [openers] { openInputSelect(openers, QStringLiteral("Title")); });
    addTypeItem(menu, engine, QStringLiteral("List"), "List");
    addBrowseMenu(menu, QStringLiteral("Image"), browse("Image"));
    addBrowseMenu(menu, QStringLiteral("Photos"), [&engine] { browsePhotosFolder(engine); });
    addBrowseMenu(menu, QStringLiteral("PowerPoint"), browse("PowerPoint"));
    // The item reads "Audio" but the input type is "AudioFile", which is also the key of the
    // filter table.
    addBrowseMenu(menu, QStringLiteral("Audio"), browse("AudioFile"));
    addTypeItem(menu, engine, QStringLiteral("Zoom"), "Zoom");
    menu->addSeparator();
    addTypeItem(menu, engine, QStringLiteral("Mix"), "Mix");
    addTypeItem(menu, engine, QStringLiteral("Output"), "Output");
    addTypeItem(menu, engine, QStringLiteral("Preview"), "Preview");
    // Delays the separator until an entry is really shown, so that no second line appears when
    // there is none.
    bool first = true;
    for (const InputPageEntry& entry : context.inputPages.entries()) {
        if (!entry.inAddMenu)
            continue;
        if (first)
            menu->addSeparator();
        first = false;
        // Copied by value into the action, which runs after this loop is over; the title also
        // serves as the kind the dialog opens on.
        const QString name = entry.title;
        menu->addAction(makeIcon(entry.icon.isEmpty() ? QStringLiteral("grid") : entry.icon, QColor(0xD8, 0xDA, 0xDD), 16),
                        name, [openers, name] { openInputSelect(openers, name); });
    }
    menu->addSeparator();
    QAction* more = menu->addAction(QStringLiteral("More"), [openers] { openInputSelect(openers, QString()); });
    // font() returns a copy, so the bold version has to be set back on the action.
    QFont bold = more->font();
    bold.setWeight(QFont::Bold);
    more->setFont(bold);
}

// The menu can live on the stack because exec returns only after it has closed, and a chosen
// action has run by then.
void showAddInputMenu(Engine& engine, const ModuleContext& context, const QPoint& at)
{
    QMenu menu;
    fillAddInputMenu(&menu, engine, context);
    menu.exec(at);
}

}  // namespace kvn
