// The List page: files and the items of M3U play lists, in the order the
// operator drags them into, made into one "List" input.
#include "model/bounded_file.h"
#include "model/input_state.h"
#include "model/option_tables.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"
#include "ui/inputselect/play_list_file.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn {

namespace {

// Extensions without a dot, as dialogFileFilter expects them. The rows are string views, which
// need not end in a null character, so their length is passed along.
QList<QString> listExtensions()
{
    QList<QString> out;
    for (OptionTable table : {videoFileExts, audioFileExts})
        for (std::string_view row : table)
            out << QString::fromUtf8(row.data(), qsizetype(row.size()));
    return out << QStringLiteral("m3u") << QStringLiteral("m3u8");
}

// Read on the GUI thread as the operator adds it: a bound keeps a huge file
// from holding the window, and only a plain file is read (a device or a
// pipe never ends, or never starts).
constexpr qint64 kMaxPlayListBytes = 4 << 20;

// A play list that cannot be read adds nothing.
QStringList itemsOf(const QString& path)
{
    // Any other path is taken as it stands, without opening the file.
    if (!isPlayListPath(path))
        return {path};
    QFile file;
    if (!openPlainFile(file, path))
        return {};
    // At most 4 << 20 = 4194304 bytes are read. A file of exactly that size is then at its end and
    // is used whole, without the warning.
    QByteArray content = file.read(kMaxPlayListBytes);
    if (!file.atEnd()) {
        qWarning("List: %s is longer than %lld bytes; its first lines are used", qUtf8Printable(path),
                 static_cast<long long>(kMaxPlayListBytes));
        // Cuts after the last line break: "a.mp4\nb.m" has it at index 5, so 6 bytes stay. Without
        // a line break lastIndexOf gives -1 and the content becomes empty, so no cut-off path gets
        // in.
        content.truncate(content.lastIndexOf('\n') + 1);  // no half line
    }
    return readPlayList(content, QFileInfo(path).absolutePath());
}

// Makes one spec for the whole list, not one per file. An empty list gives none and puts the
// reason in `error`.
std::vector<InputSpec> collectList(const QListWidget& files, bool interlaced, bool shuffle, QString& error)
{
    if (files.count() == 0) {
        error = QStringLiteral("Please add at least one file to the List.");
        return {};
    }
    // Row order is the play order the operator dragged the files into. The texts of the rows are
    // the paths themselves, so they must not be shortened for display.
    std::vector<std::string> paths;
    for (int row = 0; row < files.count(); ++row)
        paths.push_back(files.item(row)->text().toStdString());
    InputSpec wanted;
    wanted.type = "List";
    wanted.source.files = paths;
    // Set only when ticked; otherwise the source keeps its default.
    if (interlaced)
        wanted.source.interlaced = true;
    // Captures by value because it runs on the new record after this function has returned. An
    // existing list state is reused: its items are replaced and its shuffle set, while its other
    // fields stay.
    wanted.customise = [paths, shuffle](InputState& input) {
        ListState& list = input.list ? *input.list : input.list.emplace();
        list.items.clear();
        for (const std::string& path : paths)
            list.items.push_back(ListItem{path, true, std::nullopt});
        list.shuffle = shuffle;
    };
    return {wanted};
}

}  // namespace

QWidget* listPage(InputSelect& dialog)
{
    // The outer layout has no margins so that the banner reaches the page's edges; the inner page
    // from makePage brings its own.
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* banner = new QLabel(QStringLiteral("List supports Video, Audio and PlayList (M3U) files."));
    banner->setWordWrap(true);
    banner->setStyleSheet(QStringLiteral("background:#000;color:#fff;padding:7px 12px;font-size:12px;"));
    outer->addWidget(banner);
    QVBoxLayout* body = nullptr;
    outer->addWidget(makePage(body), 1);

    auto* files = new QListWidget;
    // Extended selection lets Remove take several rows at once, and InternalMove lets rows be
    // dragged only within this list.
    files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files->setDragDropMode(QAbstractItemView::InternalMove);
    body->addWidget(files, 1);

    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    auto* interlaced = new QCheckBox(QStringLiteral("Selected video is interlaced"));
    auto* shuffle = new QCheckBox(QStringLiteral("Shuffle"));
    row->addWidget(add);
    row->addWidget(remove);
    row->addWidget(clear);
    row->addSpacing(12);
    row->addWidget(interlaced);
    row->addStretch();
    row->addWidget(shuffle);
    body->addLayout(row);

    // With `files` as the context object, the connection ends when the list is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(add, &QPushButton::clicked, files, [&dialog, files] {
        const QStringList chosen = QFileDialog::getOpenFileNames(
            &dialog, QStringLiteral("Add"), QString(),
            dialogFileFilter(listExtensions(), QStringLiteral("Video / Audio / PlayList")), nullptr,
            QFileDialog::DontUseNativeDialog);
        // A play list is expanded as it is added, so its items can be moved and removed singly.
        // Paths already in the list are added again; a cancelled dialog returns no paths and
        // changes nothing.
        for (const QString& path : chosen)
            files->addItems(itemsOf(path));
    });
    // Deleting an item also takes it out of its list widget. selectedItems() returns a separate
    // list of pointers, so the deletions do not disturb the loop.
    QObject::connect(remove, &QPushButton::clicked, files, [files] { qDeleteAll(files->selectedItems()); });
    QObject::connect(clear, &QPushButton::clicked, files, &QListWidget::clear);
    // The collector sits in the dialog's map, not in the page, so it may outlast these widgets;
    // QPointer turns null when they are destroyed. Without the list it returns no inputs and
    // leaves `error` as it was.
    dialog.collectors[QStringLiteral("List")] = [files = QPointer<QListWidget>(files),
                                                 interlaced = QPointer<QCheckBox>(interlaced),
                                                 shuffle = QPointer<QCheckBox>(shuffle)](QString& error) {
        if (!files)
            return std::vector<InputSpec>();
        return collectList(*files, interlaced && interlaced->isChecked(), shuffle && shuffle->isChecked(), error);
    };
    return page;
}

}  // namespace kvn
