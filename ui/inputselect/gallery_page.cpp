// The gallery pages, Title and Virtual Set: a category filter over tiles of
// a catalogue's pictured templates, copied once as the page is built; the
// chosen tile's id becomes the kind's input.
#include "sources/catalog.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kvn {

namespace {

constexpr QSize kTileSize{176, 99};
const QString kAllCategories = QStringLiteral("All");

QPixmap tilePicture(const QImage& preview)
{
    QPixmap tile(kTileSize);
    tile.fill(QColor(QStringLiteral("#14181D")));
    if (preview.isNull())
        return tile;
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage fitted = preview.scaled(kTileSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((kTileSize.width() - fitted.width()) / 2, (kTileSize.height() - fitted.height()) / 2, fitted);
    painter.setPen(QColor(QStringLiteral("#4A525C")));
    painter.drawRect(0, 0, kTileSize.width() - 1, kTileSize.height() - 1);
    return tile;
}

void fillTiles(QListWidget* tiles, const std::vector<Catalog::TitleInfo>& entries, const QString& category,
               const QString& emptyText)
{
    tiles->clear();
    for (const Catalog::TitleInfo& entry : entries) {
        if (category != kAllCategories && category != QString::fromStdString(entry.category))
            continue;
        auto* tile = new QListWidgetItem(QIcon(tilePicture(entry.preview)), QString::fromStdString(entry.name));
        tile->setData(Qt::UserRole, QString::fromStdString(entry.id));
        tiles->addItem(tile);
    }
    if (tiles->count() == 0) {
        auto* empty = new QListWidgetItem(emptyText);
        empty->setFlags(Qt::NoItemFlags);
        tiles->addItem(empty);
    }
}

std::vector<Catalog::TitleInfo> entriesOf(const Catalog::ListHook& hook)
{
    return hook ? hook() : std::vector<Catalog::TitleInfo>{};
}

}  // namespace

QStringList galleryCategories(const std::vector<Catalog::TitleInfo>& entries)
{
    QStringList categories{kAllCategories};
    for (const Catalog::TitleInfo& entry : entries) {
        const QString category = QString::fromStdString(entry.category);
        if (!categories.contains(category))
            categories << category;
    }
    return categories;
}

QWidget* galleryPage(InputSelect& dialog, const QString& kind, std::vector<Catalog::TitleInfo> entries,
                     const QString& emptyText, std::function<InputSpec(const std::string& id)> maker,
                     std::function<std::optional<QImage>(const std::string& id)> preview)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    auto shared = std::make_shared<std::vector<Catalog::TitleInfo>>(std::move(entries));
    auto* category = new QComboBox;
    category->addItems(galleryCategories(*shared));
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Category")));
    filter->addWidget(category);
    filter->addStretch();
    layout->addLayout(filter);
    auto* tiles = new QListWidget;
    tiles->setViewMode(QListView::IconMode);
    tiles->setIconSize(kTileSize);
    tiles->setGridSize(QSize(196, 132));
    tiles->setResizeMode(QListView::Adjust);
    tiles->setMovement(QListView::Static);
    tiles->setStyleSheet(QStringLiteral(
        "QListWidget{background:#2A3038;color:#fff;} QListWidget::item:selected{background:#006400;}"));
    layout->addWidget(tiles, 1);

    fillTiles(tiles, *shared, kAllCategories, emptyText);
    QObject::connect(category, &QComboBox::currentTextChanged, tiles,
                     [tiles, shared, emptyText](const QString& text) { fillTiles(tiles, *shared, text, emptyText); });
    const auto missing = [shared] {
        return std::any_of(shared->begin(), shared->end(), [](const Catalog::TitleInfo& e) { return e.preview.isNull(); });
    };
    if (preview && missing()) {
        auto* poll = new QTimer(tiles);
        poll->setInterval(250);
        QObject::connect(poll, &QTimer::timeout, tiles, [tiles, shared, preview, poll, missing] {
            for (Catalog::TitleInfo& entry : *shared) {
                if (!entry.preview.isNull())
                    continue;
                const std::optional<QImage> drawn = preview(entry.id);
                if (!drawn)
                    continue;
                entry.preview = *drawn;
                if (entry.preview.isNull()) {  // drawn as none: not asked again
                    entry.preview = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
                    entry.preview.fill(Qt::transparent);
                }
                for (int i = 0; i < tiles->count(); ++i)
                    if (QListWidgetItem* tile = tiles->item(i);
                        tile->data(Qt::UserRole).toString() == QString::fromStdString(entry.id))
                        tile->setIcon(QIcon(tilePicture(entry.preview)));
            }
            if (!missing())
                poll->stop();
        });
        poll->start();
    }
    QObject::connect(tiles, &QListWidget::itemDoubleClicked, &dialog, [&dialog] { dialog.ok(); });

    dialog.collectors[kind] = [tiles = QPointer<QListWidget>(tiles), maker = std::move(maker)](QString& error) {
        const QListWidgetItem* current = tiles ? tiles->currentItem() : nullptr;
        const QString id = current ? current->data(Qt::UserRole).toString() : QString();
        if (id.isEmpty()) {
            error = QStringLiteral("Please select a template.");
            return std::vector<InputSpec>();
        }
        return std::vector<InputSpec>{maker(id.toStdString())};
    };
    return page;
}

QWidget* titlePage(InputSelect& dialog)
{
    return galleryPage(
        dialog, QStringLiteral("Title"), entriesOf(Catalog::instance().titlesHook),
        QStringLiteral("Title templates are loading…"),
        [](const std::string& id) {
            InputSpec wanted;
            wanted.type = "Title";
            wanted.source.path = id;
            wanted.openEditor = true;
            return wanted;
        },
        Catalog::instance().titlePreviewHook);
}

QWidget* virtualSetPage(InputSelect& dialog)
{
    return galleryPage(dialog, QStringLiteral("Virtual Set"), entriesOf(Catalog::instance().virtualSetsHook),
                       QStringLiteral("No virtual sets installed"), [](const std::string& id) {
                           InputSpec wanted;
                           wanted.type = "VirtualSet";
                           wanted.source.virtualSet = id;
                           return wanted;
                       });
}

}  // namespace kvn
