// The quick Add Input menu and its file and folder questions.
#include "ui/main/add_input_menu.h"

#include "app/input_pages.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "ui/kit/icons.h"
#include "ui/main/notices.h"
#include "ui/windows/message_boxes.h"

#include <QFileDialog>
#include <QMenu>
#include <QStandardPaths>

namespace kvn {

namespace {

void addInputOfType(const std::string& type, const InputSource& source = {})
{
    Engine::instance().inputList().addInput(type, source, std::string());
}

// A plain item that adds an input of `type`.
void addTypeItem(QMenu* menu, const QString& text, const char* type)
{
    menu->addAction(text, [type] { addInputOfType(type); });
}

void addBrowseMenu(QMenu* menu, const QString& title, std::function<void()> browse)
{
    menu->addMenu(title)->addAction(QStringLiteral("Browse..."), std::move(browse));
}

struct TypeFilter {
    const char* type;
    const char* filter;
};
const TypeFilter kInputFileFilters[] = {
    {"Video", "Video (*.mp4 *.mov *.m4v *.webm *.mkv *.avi *.mpg *.mpeg *.ts *.mts *.m2ts *.wmv *.flv *.mxf *.gif);;"
              "All files (*)"},
    {"Image", "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff *.tga);;All files (*)"},
    {"AudioFile", "Audio (*.mp3 *.wav *.m4a *.aac *.flac *.ogg *.opus *.wma *.aiff);;All files (*)"},
    {"PowerPoint", "Presentations (*.pptx *.pptm *.ppsx *.ppsm *.potx *.ppt *.pps *.key *.odp *.pdf);;All files (*)"},
};

}  // namespace

std::function<void(const QString& kind)>& inputSelectOpener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

void openInputSelect(const QString& kind)
{
    if (inputSelectOpener())
        inputSelectOpener()(kind);
    else
        openOrNotice("inputSelect", QStringLiteral("Add Input"));
}

QString inputFileFilter(const QString& type)
{
    for (const TypeFilter& row : kInputFileFilters)
        if (type == QLatin1String(row.type))
            return QLatin1String(row.filter);
    return QStringLiteral("All files (*)");
}

void browseForInput(const QString& type)
{
    const QString file =
        QFileDialog::getOpenFileName(mainWindow(), QStringLiteral("Open"),
                                     QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
                                     inputFileFilter(type));
    if (file.isEmpty())
        return;
    InputSource source;
    source.path = file.toStdString();
    addInputOfType(type.toStdString(), source);
}

void browsePhotosFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(mainWindow(), QStringLiteral("Select Folder"), QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    InputSource source;
    source.path = folder.toStdString();
    addInputOfType("Photos", source);
}

void fillAddInputMenu(QMenu* menu)
{
    addTypeItem(menu, QStringLiteral("Blank"), "Blank");
    addTypeItem(menu, QStringLiteral("Colour Bars"), "ColourBars");
    addBrowseMenu(menu, QStringLiteral("Video"), [] { browseForInput(QStringLiteral("Video")); });
    menu->addMenu(QStringLiteral("Title"))->addAction(QStringLiteral("More..."),
                                                      [] { openInputSelect(QStringLiteral("Title")); });
    addTypeItem(menu, QStringLiteral("List"), "List");
    addBrowseMenu(menu, QStringLiteral("Image"), [] { browseForInput(QStringLiteral("Image")); });
    addBrowseMenu(menu, QStringLiteral("Photos"), [] { browsePhotosFolder(); });
    addBrowseMenu(menu, QStringLiteral("PowerPoint"), [] { browseForInput(QStringLiteral("PowerPoint")); });
    addBrowseMenu(menu, QStringLiteral("Audio"), [] { browseForInput(QStringLiteral("AudioFile")); });
    addTypeItem(menu, QStringLiteral("Zoom"), "Zoom");
    menu->addSeparator();
    addTypeItem(menu, QStringLiteral("Mix"), "Mix");
    addTypeItem(menu, QStringLiteral("Output"), "Output");
    addTypeItem(menu, QStringLiteral("Preview"), "Preview");
    bool first = true;
    for (const InputPageEntry& entry : uiHookRegistry().entries()) {
        if (!entry.inAddMenu)
            continue;
        if (first)
            menu->addSeparator();
        first = false;
        const QString name = entry.title;
        menu->addAction(makeIcon(entry.icon.isEmpty() ? QStringLiteral("grid") : entry.icon, QColor(0xD8, 0xDA, 0xDD), 16),
                        name, [name] { openInputSelect(name); });
    }
    menu->addSeparator();
    QAction* more = menu->addAction(QStringLiteral("More"), [] { openInputSelect(QString()); });
    QFont bold = more->font();
    bold.setWeight(QFont::Bold);
    more->setFont(bold);
}

void showAddInputMenu(const QPoint& at)
{
    QMenu menu;
    fillAddInputMenu(&menu);
    menu.exec(at);
}

}  // namespace kvn
