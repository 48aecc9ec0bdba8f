// The page of the seven kinds made from files or a folder: a path field with
// "Browse", the kind's recent paths and its check boxes; its collector turns
// the picked or typed paths into inputs by the kind's maker.
#include "model/input_select_rules.h"
#include "model/option_tables.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <memory>

namespace kvn {

namespace {

// Serves seven input kinds with one page, driven by a table whose rows hold the texts, file
// extensions, options and maker function of each kind. Paths reach the path field by browsing, by
// a click in the recent list or by typing. The collector then settles which paths count, remembers
// the chosen one in the settings and hands them to the kind's maker. Picked paths and option boxes
// live in a state object shared by the button handlers and the collector, so it lasts as long as
// any of them.
constexpr int kMaxRecentPaths = 20;

// Joins single extensions and whole option tables into one list, with those in first leading.
QList<QString> texts(std::initializer_list<OptionTable> tables, std::initializer_list<const char*> first = {})
{
    QList<QString> out;
    for (const char* row : first)
        out << QLatin1String(row);
    for (OptionTable table : tables)
        for (std::string_view row : table)
            out << QString::fromUtf8(row.data(), qsizetype(row.size()));
    return out;
}

// What the widgets and the collector of one page share.
struct FilePageState {
    QStringList picked;
    QPointer<QCheckBox> alpha;  // a box that is gone counts as unchecked
    QPointer<QCheckBox> interlaced;
};

bool checked(const QPointer<QCheckBox>& box)
{
    return box && box->isChecked();
}

enum class FileOptions { None, Video, Photos, Sequence };

using FileMaker = std::vector<InputSpec> (*)(const QStringList& paths, int index, const FilePageState& state);

InputSpec fileSpec(std::string_view type, const QString& path)
{
    InputSpec wanted;
    wanted.type = type;
    wanted.source.path = path.toStdString();
    return wanted;
}

// Makes one input per path and ignores the index, for kinds where several files may be opened at
// once.
template <const char* Type>
std::vector<InputSpec> eachPath(const QStringList& paths, int, const FilePageState&)
{
    std::vector<InputSpec> wantedInputs;
    for (const QString& path : paths)
        wantedInputs.push_back(fileSpec(Type, path));
    return wantedInputs;
}

// Makes a single input from the chosen path. The index must be valid for paths, which collect
// ensures before calling a maker.
template <const char* Type>
std::vector<InputSpec> chosenPath(const QStringList& paths, int index, const FilePageState&)
{
    return {fileSpec(Type, paths[index])};
}

// Decides the type for each file separately, so one selection can mix types, while the check boxes
// apply to all its files alike.
std::vector<InputSpec> videoFiles(const QStringList& paths, int, const FilePageState& state)
{
    std::vector<InputSpec> wantedInputs;
    for (const QString& path : paths) {
        InputSpec wanted = fileSpec(mediaFileType(path.toStdString()), path);
        if (checked(state.alpha))
            wanted.source.alpha = true;
        if (checked(state.interlaced))
            wanted.source.interlaced = true;
        wantedInputs.push_back(std::move(wanted));
    }
    return wantedInputs;
}

// The first image names its sequence's folder; a video file is a stinger itself.
std::vector<InputSpec> imageSequence(const QStringList& paths, int index, const FilePageState& state)
{
    const QString& chosen = paths[index];
    const QFileInfo info(chosen);
    // A folder or a video file is used as it is. For an image the folder is taken instead, so
    // "/shots/a/0001.png" gives "/shots/a".
    const bool whole = hasVideoExtension(chosen.toStdString()) || info.isDir();
    InputSpec wanted = fileSpec("ImageSequence", whole ? chosen : info.absolutePath());
    if (checked(state.alpha))
        wanted.source.alpha = true;
    return {wanted};
}

// Named arrays, because a string literal cannot be a template argument; eachPath and chosenPath
// take their type from these.
constexpr char kDvd[] = "DVD";
constexpr char kImage[] = "Image";
constexpr char kPhotos[] = "Photos";
constexpr char kPowerPoint[] = "PowerPoint";
constexpr char kAudioFile[] = "AudioFile";

// One row of the table below. The extension list is a function, so it is built only when a file
// dialog needs it. A folder kind has a null filterLabel, which browse never reads because it
// returns before the filter is made.
struct FileKind {
    const char* kind;
    const char* word;  // names the recent paths, "recent/<word>"
    const char* help;
    const char* filterLabel;  // no filter for a folder kind
    QList<QString> (*extensions)();
    bool multi;
    bool folder;
    FileOptions options;
    FileMaker maker;
};

// Adding a kind means adding a row here. The first text must equal the kind name that callers
// pass, as fileKind compares it exactly, and word must be unique or two kinds would share their
// recent paths.
const FileKind kFileKinds[] = {
    {"Video", "video", "Select the Video file to open.", "Video",
     [] {
         return texts({videoFileExts, audioFileExts});
     },
     true, false, FileOptions::Video, videoFiles},
    {"DVD", "dvd", "Select the DVD or DVD Folder you wish to play.", "DVD / Video Files",
     [] {
         return texts({videoFileExts}, {"ifo", "vob", "iso"});
     },
     false, false, FileOptions::None, chosenPath<kDvd>},
    {"Image", "image", "This input is for single images such as JPEG, PNG and BMP files.", "Images",
     [] { return texts({imageFileExts}); }, true, false, FileOptions::None, eachPath<kImage>},
    {"Photos", "photos", "Select an entire folder of photos to display as a SlideShow.", nullptr,
     [] { return QList<QString>(); }, false, true, FileOptions::Photos, chosenPath<kPhotos>},
    {"PowerPoint", "ppt",
     "PowerPoint, Keynote or LibreOffice are used when installed (save and close any open copy first). Without "
     "them Kavren draws .pptx slides itself.",
     "Presentations",
     [] {
         return texts({}, {"pptx", "pptm", "ppsx", "ppsm", "potx", "ppt", "pps", "key", "odp", "pdf"});
     },
     false, false, FileOptions::None, chosenPath<kPowerPoint>},
    {"Audio", "audio", "Select an Audio file such as MP3 or WAV.", "Audio", [] { return texts({audioFileExts}); }, true,
     false, FileOptions::None, eachPath<kAudioFile>},
    {"Image Sequence / Stinger", "sequence",
     "Select the first image of an image sequence, or a video file to use as a Stinger.", "Image Sequence / Video",
     [] {
         return texts({imageFileExts, videoFileExts});
     },
     false, false, FileOptions::Sequence, imageSequence},
};

// Returns a pointer into the static table, so it stays valid for the whole run, or null for an
// unknown name.
const FileKind* fileKind(const QString& kind)
{
    for (const FileKind& row : kFileKinds)
        if (kind == QLatin1String(row.kind))
            return &row;
    return nullptr;
}

QString recentKey(const FileKind& kind)
{
    return QStringLiteral("recent/") + QLatin1String(kind.word);
}

// Moves the path to the front without leaving a duplicate: with a, b, c stored, remembering c
// gives c, a, b. The list is cut to kMaxRecentPaths, dropping the oldest.
void rememberPath(const FileKind& kind, const QString& path)
{
    QSettings settings;
    QStringList recent = settings.value(recentKey(kind)).toStringList();
    recent.removeAll(path);
    recent.prepend(path);
    settings.setValue(recentKey(kind), recent.mid(0, kMaxRecentPaths));
}

QCheckBox* optionBox(QHBoxLayout* row, const char* text, bool on, const char* tip)
{
    auto* box = new QCheckBox(QLatin1String(text));
    box->setChecked(on);
    box->setToolTip(QString::fromUtf8(tip));
    row->addWidget(box);
    return box;
}

// Adds the boxes a kind needs and stores in state those its maker reads. Boxes not stored there
// stay null, and checked() then reports them as off.
void addOptions(FileOptions options, QHBoxLayout* row, FilePageState& state)
{
    switch (options) {
        case FileOptions::Video:
            state.alpha = optionBox(row, "Video contains Alpha Channel", true,
                                    "Kavren uses the alpha channel of a file automatically when the file has one");
            // Disabled but still checked, so videoFiles sets alpha on every input it makes.
            state.alpha->setEnabled(false);
            state.interlaced = optionBox(row, "Video is Interlaced", false,
                                         "Deinterlace the input (Input Settings ▸ General ▸ Deinterlace) with the "
                                         "method of Settings ▸ Decoders");
            break;
        case FileOptions::Photos:
            optionBox(row, "Disable Thumbnails", false, "Kavren does not make thumbnails of the photos folder")
                ->setEnabled(false);
            break;
        case FileOptions::Sequence:
            state.alpha = optionBox(row, "Contains Alpha Channel", true,
                                    "Kavren uses the alpha channel of the images / video automatically");
            state.alpha->setEnabled(false);
            break;
        case FileOptions::None:
            break;
    }
}

// Opens the dialog that fits the kind and returns the chosen paths. Cancelling gives an empty list
// in each case, which the caller takes as "change nothing".
QStringList browse(QWidget* parent, const FileKind& kind, const QString& typed)
{
    const auto options = QFileDialog::DontUseNativeDialog;
    if (kind.folder) {
        const QString folder = QFileDialog::getExistingDirectory(parent, QStringLiteral("Select Folder"), typed,
                                                                 QFileDialog::ShowDirsOnly | options);
        return folder.isEmpty() ? QStringList() : QStringList{folder};
    }
    // Starts in the folder of the typed path, so "/media/a.mp4" opens "/media".
    const QString start = QFileInfo(typed).absolutePath();
    const QString filter = dialogFileFilter(kind.extensions(), QLatin1String(kind.filterLabel));
    if (kind.multi)
        return QFileDialog::getOpenFileNames(parent, QStringLiteral("Open"), start, filter, nullptr, options);
    const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), start, filter, nullptr, options);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

// The picked paths stand while the field is empty or shows one of them; a
// path typed over them replaces them.
std::vector<InputSpec> collect(const FileKind& kind, const FilePageState& state, const QString& typedText,
                               QString& error)
{
    const QString typed = typedText.trimmed();
    QStringList paths;
    // With /a.mp4 and /b.mp4 picked, a field showing /b.mp4 keeps both paths, while typing /c.mp4
    // leaves only that one.
    if (!state.picked.isEmpty() && (typed.isEmpty() || state.picked.contains(typed)))
        paths = state.picked;
    else if (!typed.isEmpty())
        paths = QStringList{typed};
    if (paths.isEmpty()) {
        error =
            kind.folder ? QStringLiteral("Please select a folder.") : QStringLiteral("Please select a file to open.");
        return {};
    }
    // An empty field is not found in the list, so indexOf gives -1 and the max makes it 0, the
    // first path. With /b.mp4 shown in the example above, the index is 1. The list is not empty
    // here, so the index is always valid.
    const int index = std::max<int>(0, int(paths.indexOf(typed)));
    rememberPath(kind, paths[index]);
    return kind.maker(paths, index, state);
}

}  // namespace

// Tells callers whether filePage can be used for a kind name.
bool isFileKind(const QString& kind)
{
    return fileKind(kind) != nullptr;
}

// The kind name must be one that isFileKind accepts, because the table lookup is dereferenced
// without a test. The handlers may keep a reference to the row, as the table is static.
QWidget* filePage(InputSelect& dialog, const QString& kindName)
{
    const FileKind& kind = *fileKind(kindName);
    auto state = std::make_shared<FilePageState>();

    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* help = new QLabel(QString::fromUtf8(kind.help));
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("background:#000;color:#fff;padding:7px 12px;font-size:12px;"));
    outer->addWidget(help);
    QVBoxLayout* body = nullptr;
    outer->addWidget(makePage(body), 1);

    auto* pathRow = new QHBoxLayout;
    auto* path = new QLineEdit;
    auto* browseButton = new QPushButton(QStringLiteral("Browse"));
    pathRow->addWidget(path, 1);
    pathRow->addWidget(browseButton);
    body->addLayout(pathRow);

    auto* recent = new QListWidget;
    // Entries whose file is missing now are left out of the view but stay in the settings, so a
    // path on a drive that is unplugged can show up again later.
    for (const QString& entry : QSettings().value(recentKey(kind)).toStringList())
        if (QFileInfo::exists(entry))
            recent->addItem(entry);
    body->addWidget(recent, 1);

    auto* bottom = new QHBoxLayout;
    addOptions(kind.options, bottom, *state);
    bottom->addStretch();
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    bottom->addWidget(clear);
    body->addLayout(bottom);

    // Puts the new selection in the recent list in place of the stored paths, so clicking its rows
    // chooses among the picked files. The settings are not touched here; collect remembers the
    // path when the input is made.
    QObject::connect(browseButton, &QPushButton::clicked, page, [&dialog, &kind, state, path, recent] {
        const QStringList chosen = browse(&dialog, kind, path->text());
        if (chosen.isEmpty())
            return;
        state->picked = chosen;
        recent->clear();
        recent->addItems(chosen);
        recent->setCurrentRow(0);
        path->setText(chosen.front());
    });
    QObject::connect(recent, &QListWidget::currentTextChanged, path, [path](const QString& text) {
        // Clearing the list can report an empty current text, which must not wipe the path in the
        // field.
        if (!text.isEmpty())
            path->setText(text);
    });
    QObject::connect(recent, &QListWidget::itemDoubleClicked, &dialog, [&dialog] { dialog.ok(); });
    // Forgets the selection, the shown rows and the path, and also removes the stored recent
    // paths, but only those of this kind.
    QObject::connect(clear, &QPushButton::clicked, page, [&kind, state, path, recent] {
        state->picked.clear();
        recent->clear();
        path->clear();
        QSettings().remove(recentKey(kind));
    });
    // The collector holds the state by shared_ptr and the field by QPointer. If the field is gone
    // the text counts as empty, so the picked paths stand.
    dialog.collectors[kindName] = [&kind, state, field = QPointer<QLineEdit>(path)](QString& error) {
        return collect(kind, *state, field ? field->text() : QString(), error);
    };
    return page;
}

}  // namespace kvn
