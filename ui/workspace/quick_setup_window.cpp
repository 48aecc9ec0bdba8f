/*
 * Lets the user pick a production template, bind its roles to inputs and build it into the show.
 * The gallery row is the index into productionTemplates(); choosing one makes showTemplate rebuild
 * a source row per role from the inputs in the store. create() reads those rows back as bindings,
 * starts a new show first when asked, and hands everything to buildTemplate. The rows are then
 * rebuilt, because the store's inputs have changed. The thumbnails are painted separately, from
 * the template data alone.
 */
#include "ui/workspace/quick_setup_window.h"

#include "engine/engine.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/main/main_window.h"
#include "ui/main/preset_commands.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"
#include "ui/workspace/layout_catalogue.h"
#include "ui/workspace/placeholder_input.h"
#include "ui/workspace/production_templates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace kvn {

namespace {

class QuickSetupWindow : public Window {
public:
    QuickSetupWindow(Engine& engine, const SourceRegistry* sources);

private:
    void showTemplate(int row);
    void create();

    // Held by reference, so the engine has to outlive the window.
    Engine& engine_;
    const SourceRegistry* sources_;
    QListWidget* gallery_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* description_ = nullptr;
    QGridLayout* rows_ = nullptr;
    QCheckBox* layouts_ = nullptr;
    QCheckBox* titles_ = nullptr;
    QCheckBox* startNew_ = nullptr;
    // Entry i belongs to role i of the chosen template. The combo boxes are children of the grid's
    // widget, and showTemplate deletes them and refills this list in one go.
    std::vector<QComboBox*> roleChoices_;
};

QuickSetupWindow::QuickSetupWindow(Engine& engine, const SourceRegistry* sources)
    : Window(QStringLiteral("Quick Setup"), 980, 600, MainWindow::instance(), true), engine_(engine),
      sources_(sources)
{
    setSizeGripEnabled(true);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    bodyLayout->addLayout(row, 1);

    gallery_ = new QListWidget(body);
    gallery_->setObjectName(QStringLiteral("qsGallery"));
    gallery_->setViewMode(QListView::IconMode);
    gallery_->setIconSize(QSize(160, 90));
    gallery_->setGridSize(QSize(180, 122));
    gallery_->setResizeMode(QListView::Adjust);
    gallery_->setMovement(QListView::Static);
    gallery_->setWordWrap(true);
    gallery_->setFixedWidth(560);
    gallery_->setStyleSheet(QStringLiteral("QListWidget{background:#0A0F14;color:#D8DADD;border:1px solid #3E4854;} "
                                           "QListWidget::item:selected{background:#006400;color:#fff;}"));
    // Items are added in catalogue order and not sorted, so a row number serves showTemplate and
    // create as the template index without a lookup.
    for (const ProductionTemplate& production : productionTemplates())
        new QListWidgetItem(QIcon(QPixmap::fromImage(templateThumbnail(production, 160, 90))),
                            QString::fromStdString(production.name), gallery_);
    row->addWidget(gallery_);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    row->addLayout(column, 1);
    title_ = new QLabel(body);
    title_->setObjectName(QStringLiteral("qsTitle"));
    title_->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:#fff;"));
    description_ = new QLabel(body);
    description_->setWordWrap(true);
    description_->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    column->addWidget(title_);
    column->addWidget(description_);
    column->addWidget(sectionHeader(QStringLiteral("Sources")));
    auto* sourceRows = new QWidget(body);
    rows_ = new QGridLayout(sourceRows);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setHorizontalSpacing(8);
    rows_->setVerticalSpacing(4);
    column->addWidget(sourceRows);
    column->addWidget(sectionHeader(QStringLiteral("Options")));
    layouts_ = new QCheckBox(QStringLiteral("Create the Multi-Box layouts"), body);
    layouts_->setChecked(true);
    titles_ = new QCheckBox(QStringLiteral("Add titles and graphics (lower third, countdown, scoreboard)"), body);
    titles_->setChecked(true);
    startNew_ = new QCheckBox(QStringLiteral("Start a new production first (asks to save the current one)"), body);
    auto* hint = new QLabel(QStringLiteral("Sources left as \"New placeholder\" become labelled slates: right-click one "
                                           "\u25B8 Replace Source\u2026 when the camera or file is ready."),
                            body);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    column->addWidget(layouts_);
    column->addWidget(titles_);
    column->addWidget(startNew_);
    column->addWidget(hint);
    column->addStretch(1);

    QPushButton* createButton = addButton(QStringLiteral("Create"), true, false);
    QPushButton* close = addButton(QStringLiteral("Close"), false, false);
    connect(gallery_, &QListWidget::currentRowChanged, this, [this](int row) { showTemplate(row); });
    connect(createButton, &QPushButton::clicked, this, [this] { create(); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    // Has to follow the connect and the creation of the labels and the grid: the change from no
    // row to row 0 is what calls showTemplate for the first time.
    gallery_->setCurrentRow(0);
}

void QuickSetupWindow::showTemplate(int row)
{
    if (row < 0 || std::size_t(row) >= productionTemplates().size())
        return;
    const ProductionTemplate& production = productionTemplates()[std::size_t(row)];
    title_->setText(QString::fromStdString(production.name));
    description_->setText(QString::fromStdString(production.description));
    // takeAt only detaches an item, and deleting a layout item leaves its widget alive, so both
    // are deleted by hand. Taking index 0 until null comes back empties the grid whatever its
    // size.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers refer to widgets just deleted; left in place, create() would read dead combo
    // boxes.
    roleChoices_.clear();
    QWidget* parent = rows_->parentWidget();
    for (std::size_t i = 0; i < production.roles.size(); ++i) {
        auto* swatch = new QLabel(parent);
        swatch->setFixedSize(12, 12);
        swatch->setStyleSheet(QStringLiteral("background:%1;").arg(QString::fromLatin1(slateColour(int(i)))));
        auto* choice = new QComboBox(parent);
        // The empty data is what buildTemplate takes as a request for a placeholder. The inputs
        // below carry their key as data, while number and title are only shown.
        choice->addItem(QStringLiteral("New placeholder"), QString());
        for (const InputState& input : engine_.store().state.inputs)
            choice->addItem(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)),
                            QString::fromStdString(input.key));
        rows_->addWidget(swatch, int(i), 0);
        rows_->addWidget(new QLabel(QString::fromStdString(production.roles[i]), parent), int(i), 1);
        rows_->addWidget(choice, int(i), 2);
        roleChoices_.push_back(choice);
    }
    rows_->setColumnStretch(2, 1);
}

void QuickSetupWindow::create()
{
    const int row = gallery_->currentRow();
    if (row < 0 || std::size_t(row) >= productionTemplates().size())
        return;
    const ProductionTemplate& production = productionTemplates()[std::size_t(row)];
    // One entry per role, in role order. With three roles and only the second bound, to an input
    // with key K, the list is "", K, "".
    std::vector<std::string> bindings;
    for (const QComboBox* choice : roleChoices_)
        bindings.push_back(choice->currentData().toString().toStdString());
    if (startNew_->isChecked()) {
        Store& store = engine_.store();
        // The outcome is read from the store: a show that still holds inputs and still counts as
        // unsaved was not cleared, so nothing may be built into it.
        presetNew(store);
        if (!store.state.inputs.empty() && store.state.unsaved)
            return;  // the save question was cancelled
        // The listed inputs belonged to the show before.
        bindings.assign(bindings.size(), std::string());
    }
    try {
        buildTemplate(engine_, sources_, production, bindings, layouts_->isChecked(), titles_->isChecked());
    } catch (const std::exception& error) {  // a full show: what was made stays
        showWarning(QString::fromUtf8(error.what()), QStringLiteral("Kavren"));
        // Inputs added before the failure are in the store by now, so the choices are listed
        // afresh.
        showTemplate(row);
        return;
    }
    showToast(QStringLiteral("%1 is ready").arg(QString::fromStdString(production.name)), 2500);
    // Offers the new inputs as choices and sets each role back to "New placeholder". Pressing
    // Create again without a new production adds a second set.
    showTemplate(row);
}

}  // namespace

QImage templateThumbnail(const ProductionTemplate& production, int width, int height)
{
    // An image with a side of zero is null and cannot be painted on, hence at least 1 by 1.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(QStringLiteral("#14191E")));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!production.layouts.empty()) {
        const TemplateLayout& first = production.layouts.front();
        const std::optional<workspace::Layout> layout =
            workspace::findLayout(workspace::layoutCatalogue(workspace::LayoutStyle{}), first.layout);
        if (layout) {
            for (std::size_t k = 0; k < layout->boxes.size(); ++k) {
                const workspace::LayoutBox& box = layout->boxes[k];
                // Box k shows role boxes[k]: with {1, 0} the first box gets colour 1 and the
                // second colour 0. Boxes of the layout beyond that list take the colour of their
                // own index.
                const int role = k < first.boxes.size() ? first.boxes[k] : int(k);
                // Boxes are fractions of the frame: x 0.5 and w 0.5 at width 160 fill from 80 to
                // 160.
                painter.fillRect(QRectF(box.x * width, box.y * height, box.w * width, box.h * height),
                                 QColor(QString::fromLatin1(slateColour(role))));
            }
        }
    }
    painter.setPen(QColor(255, 255, 255, 50));
    painter.setBrush(Qt::NoBrush);
    // The outline reaches past the right and bottom of its rectangle, so a 160 by 90 picture is
    // framed with 159 by 89 to keep those edges inside.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

void openQuickSetup(Engine& engine, const SourceRegistry* sources)
{
    // The QPointer turns null when the window is deleted, and the next call then builds a new one.
    // While a window stands, the arguments of a further call are not used.
    static QPointer<QuickSetupWindow> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    open = new QuickSetupWindow(engine, sources);
    open->show();
}

}  // namespace kvn
