/*
 * Gathers the window's choices into a single applyLayout call and previews the boxes beforehand.
 * Each refresh reads the controls into a LayoutStyle, builds the layout catalogue anew from it and
 * finds the chosen layout there by name, so list rows hold no layout data of their own. Lists and
 * combos are refilled with their signals blocked, and refreshPreview then runs once for the whole
 * change. Store changes are filtered through a text signature of the inputs, so the combos are
 * refilled only when that text differs.
 */
#include "ui/workspace/layouts_window.h"

#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/main/main_window.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"
#include "ui/workspace/layout_morphs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>

namespace kvn::workspace {

const std::array<const char*, 10> boxPalette = {"#2E6DB4", "#B4472E", "#2E9E5B", "#8E44AD", "#C08A1E",
                                                "#1E9EA8", "#A83262", "#5B6B7A", "#6D8F1E", "#3F51B5"};

// Compared as plain text by the store handler further down: a renamed, added, removed or moved
// input changes it, while a change to a layer's position does not. Inputs a and b titled Cam and
// Logo give "a=Cam;b=Logo;", and a show without inputs gives an empty text.
std::string inputsSignature(const ProductionState& state)
{
    std::string signature;
    for (const InputState& in : state.inputs)
        signature += in.key + "=" + in.title + ";";
    return signature;
}

// Box positions and sizes are fractions of the picture, so one layout draws at any size: x 0.5 and
// w 0.5 in a 112 pixel wide icon start at 56 and cover 56. Boxes are painted in order, so where
// two overlap the later one lies on top.
QImage layoutThumbnail(const Layout& layout, int width, int height, const QStringList& labels)
{
    // The preview can ask for 0 pixels while its widget has no size, and a painter needs an image
    // of at least 1 x 1.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(QStringLiteral("#0A0F14")));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    // Without labels only a number has to fit, so the text is larger: a height of 63 gives 63 / 5
    // = 12 pixels. With labels a height of 236 gives 236 / 12 = 19. Nothing goes below 9.
    font.setPixelSize(std::max(labels.isEmpty() ? height / 5 : height / 12, 9));
    painter.setFont(font);
    for (std::size_t i = 0; i < layout.boxes.size(); ++i) {
        const LayoutBox& b = layout.boxes[i];
        const QRectF r(width * b.x, height * b.y, width * b.w, height * b.h);
        // The palette starts over after ten boxes: box 11 has index 10, and 10 % 10 = 0 is the
        // first colour again.
        painter.fillRect(r, QColor(QString::fromLatin1(boxPalette[i % boxPalette.size()])));
        painter.setPen(QColor(255, 255, 255, 60));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the line it follows, so half a pixel inwards keeps the outline
        // inside its own box.
        painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        const int n = int(i);
        // The label list may be shorter than the boxes, or empty as for the list icons, so its
        // size is tested before an entry is read. The label is put in last, so that a "%1" inside
        // it is not taken for a place marker.
        const QString text = n < labels.size() && !labels[n].isEmpty()
                                 ? QStringLiteral("%1  %2").arg(n + 1).arg(labels[n])
                                 : QString::number(n + 1);
        painter.setPen(Qt::white);
        painter.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    return image;
}

PreviewBox::PreviewBox(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("lyPreview")); }
PreviewBox::~PreviewBox() = default;

// Finds the largest 16:9 frame that fits the widget and centres it. A 600 x 236 widget first tries
// 600 x 337; 236 is less than 337, so the frame becomes 419 x 236 and starts at (600 - 419) / 2 =
// 90.
void PreviewBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#0A0F14")));
    int a = width();
    int b = int(a / (16.0 / 9.0));
    if (height() < b) {
        b = height();
        a = int(b * 16.0 / 9.0);
    }
    const QRect frame((width() - a) / 2, (height() - b) / 2, a, b);
    painter.fillRect(frame, background);
    // The thumbnail comes with an opaque dark fill between its boxes, which would cover the
    // background just painted, so it is cut down to the boxes before it is drawn.
    QImage picture = layoutThumbnail(layout, a, b, labels);
    // Only the boxes: the background shows wherever no box is.
    QImage mask(picture.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The block ends this painter before the mask is read as an image below; the same goes for
        // the painter on the picture.
        QPainter boxes(&mask);
        for (const LayoutBox& box : layout.boxes)
            boxes.fillRect(QRectF(a * box.x, b * box.y, a * box.w, b * box.h), Qt::black);
    }
    {
        QPainter keep(&picture);
        // DestinationIn keeps the picture's pixels by the mask's alpha: the filled boxes are
        // opaque and stay, the transparent rest is erased. The mask's black itself never shows.
        keep.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        keep.drawImage(0, 0, mask);
    }
    painter.drawImage(frame.topLeft(), picture);
    painter.setPen(QColor(QStringLiteral("#3E4854")));
    // Qt draws the outline of a whole-number rectangle one pixel wider and higher than the
    // rectangle, so 1 is taken off to keep it on the frame.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

namespace {

// Borrows the engine, which must outlive the window. The saved style is read in the constructor
// and written back on Apply. The two colours are members because their buttons only display them;
// the other style values are read from the widgets each time.
class LayoutsWindow : public Window {
public:
    LayoutsWindow(Engine& engine, const std::string& targetKey);

    // A key that is not in the combo leaves the choice as it is. Once the constructor has made its
    // connections, a new index in arrange mode also reloads the box choosers through the combo's
    // signal.
    void chooseTarget(const std::string& key)
    {
        const int at = target_->findData(QString::fromStdString(key));
        if (at >= 0)
            target_->setCurrentIndex(at);
    }

private:
    LayoutStyle styleFromControls() const;
    Layout selectedLayout() const;
    void rebuildLayoutList();
    void refillInputCombos();
    void refreshPreview();
    void loadSlots();
    void applyFromWindow();
    void showBorderColour();
    void showBackground();

    Engine& engine_;
    QListWidget* list_ = nullptr;
    PreviewBox* preview_ = nullptr;
    // Index i in both arrays belongs to box i, and to entry i of the inputs handed to applyLayout.
    std::array<QLabel*, 10> slotLabels_{};
    std::array<QComboBox*, 10> slots_{};
    QDoubleSpinBox* gap_ = nullptr;
    QDoubleSpinBox* margin_ = nullptr;
    QDoubleSpinBox* border_ = nullptr;
    QDoubleSpinBox* radius_ = nullptr;
    QComboBox* scaling_ = nullptr;
    QPushButton* colourButton_ = nullptr;
    QRadioButton* create_ = nullptr;
    QRadioButton* arrange_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* backgroundButton_ = nullptr;
    QComboBox* target_ = nullptr;
    QSpinBox* animate_ = nullptr;
    QColor borderColour_;
    QColor background_{QStringLiteral("#202830")};
    // The inputs text the combos were last filled from.
    std::string signature_;
};

// Range and decimals are set before the value, because a spin box clamps and rounds what it is
// given: against the default upper limit of 99.99 a saved radius of 150 would be cut.
QDoubleSpinBox* styleSpin(QWidget* parent, double maximum, double step, const QString& suffix, double value)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setRange(0, maximum);
    spin->setSingleStep(step);
    spin->setDecimals(1);
    spin->setSuffix(suffix);
    spin->setFixedWidth(84);
    spin->setValue(value);
    return spin;
}

// Builds the widgets, fills them and only then connects their signals, so that the filling sets
// off no refreshes; loadSlots draws the first preview at the end of the filling.
LayoutsWindow::LayoutsWindow(Engine& engine, const std::string& targetKey)
    : Window(QStringLiteral("Multi-Box Layouts"), 1040, 640, MainWindow::instance(), true), engine_(engine)
{
    setSizeGripEnabled(true);
    const LayoutStyle style = loadLayoutStyle(engine.store());
    borderColour_ = QColor(QString::fromStdString(style.borderColour));
    signature_ = inputsSignature(engine.store().state);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    bodyLayout->addLayout(row, 1);
    list_ = new QListWidget(body);
    list_->setObjectName(QStringLiteral("lyList"));
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(112, 63));
    list_->setGridSize(QSize(132, 92));
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setFixedWidth(290);
    list_->setStyleSheet(QStringLiteral("QListWidget{background:#0A0F14;color:#D8DADD;border:1px solid #3E4854;} "
                                        "QListWidget::item:selected{background:#006400;color:#fff;}"));
    row->addWidget(list_);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    row->addLayout(column, 1);

    preview_ = new PreviewBox(body);
    preview_->setMinimumSize(420, 236);
    column->addWidget(preview_, 1);

    auto* boxes = new QGridLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setHorizontalSpacing(8);
    boxes->setVerticalSpacing(4);
    for (int i = 0; i < 10; ++i) {
        slotLabels_[std::size_t(i)] = new QLabel(QStringLiteral("Box %1").arg(i + 1), body);
        slotLabels_[std::size_t(i)]->setObjectName(QStringLiteral("slotLabel%1").arg(i));
        slots_[std::size_t(i)] = new QComboBox(body);
        slots_[std::size_t(i)]->setMinimumWidth(170);
        // Two columns of five: Box 8 has i = 7 and goes to row 7 % 5 = 2, its label in column 2 *
        // (7 / 5) = 2 and its chooser in column 3.
        boxes->addWidget(slotLabels_[std::size_t(i)], i % 5, 2 * (i / 5));
        boxes->addWidget(slots_[std::size_t(i)], i % 5, 2 * (i / 5) + 1);
    }
    boxes->setColumnStretch(1, 1);
    boxes->setColumnStretch(3, 1);
    column->addLayout(boxes);

    auto* styleGrid = new QGridLayout;
    styleGrid->setHorizontalSpacing(8);
    styleGrid->setVerticalSpacing(6);
    // Gap and margin are fractions in the style and percent on screen: 0.015 shows as 1.5, and
    // styleFromControls divides by 100 again. Border and radius are taken over unchanged.
    gap_ = styleSpin(body, 10, 0.2, QStringLiteral(" %"), style.gap * 100);
    margin_ = styleSpin(body, 20, 0.5, QStringLiteral(" %"), style.margin * 100);
    border_ = styleSpin(body, 30, 1, QStringLiteral(" px"), style.border);
    radius_ = styleSpin(body, 200, 2, QStringLiteral(" px"), style.radius);
    scaling_ = new QComboBox(body);
    // The order of these two entries carries meaning: index 0 stands for fill, both here and in
    // styleFromControls.
    scaling_->addItems({QStringLiteral("Fill box (crop)"), QStringLiteral("Fit picture (letterbox)")});
    scaling_->setCurrentIndex(style.fill ? 0 : 1);
    colourButton_ = new QPushButton(body);
    colourButton_->setFixedWidth(60);
    styleGrid->addWidget(new QLabel(QStringLiteral("Gap"), body), 0, 0);
    styleGrid->addWidget(gap_, 0, 1);
    styleGrid->addWidget(new QLabel(QStringLiteral("Margin"), body), 0, 2);
    styleGrid->addWidget(margin_, 0, 3);
    styleGrid->addWidget(new QLabel(QStringLiteral("Scaling"), body), 0, 4);
    styleGrid->addWidget(scaling_, 0, 5);
    styleGrid->addWidget(new QLabel(QStringLiteral("Border"), body), 1, 0);
    styleGrid->addWidget(border_, 1, 1);
    styleGrid->addWidget(new QLabel(QStringLiteral("Corner Radius"), body), 1, 2);
    styleGrid->addWidget(radius_, 1, 3);
    styleGrid->addWidget(new QLabel(QStringLiteral("Border Colour"), body), 1, 4);
    styleGrid->addWidget(colourButton_, 1, 5);
    styleGrid->setColumnStretch(6, 1);
    column->addLayout(styleGrid);

    auto* modeGrid = new QGridLayout;
    modeGrid->setHorizontalSpacing(8);
    modeGrid->setVerticalSpacing(6);
    create_ = new QRadioButton(QStringLiteral("Create a new input"), body);
    arrange_ = new QRadioButton(QStringLiteral("Arrange layers of input"), body);
    name_ = new QLineEdit(body);
    name_->setPlaceholderText(QStringLiteral("Name (default: layout name)"));
    backgroundButton_ = new QPushButton(QStringLiteral("Background"), body);
    target_ = new QComboBox(body);
    target_->setObjectName(QStringLiteral("lyTarget"));
    target_->setMinimumWidth(200);
    animate_ = new QSpinBox(body);
    animate_->setRange(0, 5000);
    animate_->setSingleStep(100);
    animate_->setValue(600);
    animate_->setSuffix(QStringLiteral(" ms"));
    animate_->setFixedWidth(90);
    modeGrid->addWidget(create_, 0, 0);
    modeGrid->addWidget(name_, 0, 1);
    modeGrid->addWidget(backgroundButton_, 0, 2);
    modeGrid->addWidget(arrange_, 1, 0);
    modeGrid->addWidget(target_, 1, 1);
    modeGrid->addWidget(new QLabel(QStringLiteral("Animate"), body), 1, 2);
    modeGrid->addWidget(animate_, 1, 3);
    modeGrid->setColumnStretch(1, 1);
    column->addLayout(modeGrid);

    QPushButton* apply = addButton(QStringLiteral("Apply"), true, false);
    QPushButton* close = addButton(QStringLiteral("Close"), false, false);
    showBorderColour();
    showBackground();

    // The layout list reads the style controls and chooseTarget searches the target combo, so this
    // filling has to come after the controls are made and before a target is chosen.
    rebuildLayoutList();
    refillInputCombos();
    (targetKey.empty() ? create_ : arrange_)->setChecked(true);
    if (!targetKey.empty()) {
        chooseTarget(targetKey);
        // Preselects the layout this input was last given. Without one the name is empty and
        // matches no row, so the row set by rebuildLayoutList stays.
        if (engine.store().inputByKey(targetKey)) {
            const QString current = QString::fromStdString(currentLayoutName(engine, targetKey));
            for (int i = 0; i < list_->count(); ++i)
                if (list_->item(i)->text() == current)
                    list_->setCurrentRow(i);
        }
    }
    loadSlots();

    connect(list_, &QListWidget::currentRowChanged, this, [this] { refreshPreview(); });
    for (QComboBox* slot : slots_)
        connect(slot, &QComboBox::currentIndexChanged, this, [this] { refreshPreview(); });
    connect(scaling_, &QComboBox::currentIndexChanged, this, [this] { refreshPreview(); });
    // Spacing moves the boxes, so the list icons are redrawn along with the preview. Border,
    // radius and border colour need no such handler, as neither drawing shows them.
    for (QDoubleSpinBox* spacing : {gap_, margin_})
        connect(spacing, &QDoubleSpinBox::valueChanged, this, [this] {
            rebuildLayoutList();
            refreshPreview();
        });
    // The two radio buttons share a parent and exclude each other, so create_ toggles on a switch
    // in either direction and one connection is enough.
    connect(create_, &QRadioButton::toggled, this, [this] { loadSlots(); });
    // In create mode the target has no bearing on the boxes, so a change of it must not overwrite
    // the inputs already picked for them.
    connect(target_, &QComboBox::currentIndexChanged, this, [this] {
        if (arrange_->isChecked())
            loadSlots();
    });
    connect(colourButton_, &QPushButton::clicked, this, [this] {
        // A cancelled dialog returns an invalid colour, which leaves the present one in place.
        const QColor chosen = QColorDialog::getColor(borderColour_, this, QStringLiteral("Border Colour"));
        if (chosen.isValid()) {
            borderColour_ = chosen;
            showBorderColour();
        }
    });
    connect(backgroundButton_, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(background_, this, QStringLiteral("Background"));
        if (chosen.isValid()) {
            background_ = chosen;
            showBackground();
            refreshPreview();
        }
    });
    // Refilling replaces the items of eleven combos, so it is kept to changes of the inputs' keys,
    // titles or order. The choices survive it, because refillInputCombos looks them up again by
    // key.
    connect(&engine.store(), &Store::changed, this, [this] {
        const std::string now = inputsSignature(engine_.store().state);
        if (now == signature_)
            return;
        signature_ = now;
        refillInputCombos();
        refreshPreview();
    });
    connect(apply, &QPushButton::clicked, this, [this] { applyFromWindow(); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
}

void LayoutsWindow::showBorderColour()
{
    colourButton_->setStyleSheet(
        QStringLiteral("background:%1;border:1px solid #3E4854;min-height:18px;").arg(borderColour_.name()));
}

void LayoutsWindow::showBackground()
{
    // Dark text on light colours and white on dark ones: #202830 has a lightness of about 0.16,
    // below 0.55, and gets white.
    backgroundButton_->setStyleSheet(QStringLiteral("background:%1;color:%2;border:1px solid #3E4854;padding:2px 8px;")
                                         .arg(background_.name(), background_.lightnessF() > 0.55
                                                                      ? QStringLiteral("#000")
                                                                      : QStringLiteral("#fff")));
}

// The reverse of the constructor's filling: 1.5 percent becomes 0.015. The colour is written as
// upper case "#RRGGBB".
LayoutStyle LayoutsWindow::styleFromControls() const
{
    return LayoutStyle{.gap = gap_->value() / 100,
                       .margin = margin_->value() / 100,
                       .border = border_->value(),
                       .radius = radius_->value(),
                       .borderColour = borderColour_.name().toUpper().toStdString(),
                       .fill = scaling_->currentIndex() == 0};
}

// Looks the row's text up in a catalogue made with the present style, so the boxes returned
// already have the current gap and margin. With no row selected, or a name not found, the first
// layout is taken.
Layout LayoutsWindow::selectedLayout() const
{
    const std::vector<Layout> catalogue = layoutCatalogue(styleFromControls());
    const QListWidgetItem* item = list_->currentItem();
    const std::optional<Layout> found = item ? findLayout(catalogue, item->text().toStdString()) : std::nullopt;
    // The fallback is evaluated even when a layout was found, so the catalogue must never be
    // empty.
    return found.value_or(catalogue.front());
}

// Keeps the selection by name across the rebuild. The first run has no current item and asks for
// "Grid 2x2"; a name that is no longer there falls back to row 0. Signals are blocked because
// clearing and selecting would each report a row change, so callers refresh the preview
// themselves.
void LayoutsWindow::rebuildLayoutList()
{
    const QString remembered = list_->currentItem() ? list_->currentItem()->text() : QStringLiteral("Grid 2x2");
    const QSignalBlocker blocker(list_);
    list_->clear();
    int current = 0;
    for (const Layout& layout : layoutCatalogue(styleFromControls())) {
        const QString name = QString::fromStdString(layout.name);
        // Passing list_ appends the item and hands it to the list to own, which is why its row is
        // count() - 1 below.
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(layoutThumbnail(layout, 112, 63, {}))), name, list_);
        const std::size_t n = layout.boxes.size();
        item->setToolTip(QStringLiteral("%1 \u2014 %2 box%3")
                             .arg(QString::fromStdString(layout.group))
                             .arg(n)
                             .arg(n == 1 ? QString() : QStringLiteral("es")));
        if (name == remembered)
            current = list_->count() - 1;
    }
    list_->setCurrentRow(current);
}

// Remembers each choice by input key, not by index, so it follows its input when others are added,
// removed or moved. If that input is gone, a box falls back to "(empty)" and the target to the
// first input.
void LayoutsWindow::refillInputCombos()
{
    const std::vector<InputState>& inputs = engine_.store().state.inputs;
    const auto fill = [&inputs](QComboBox* combo, bool withEmpty) {
        const QString remembered = combo->currentData().toString();
        const QSignalBlocker blocker(combo);
        combo->clear();
        if (withEmpty)
            combo->addItem(QStringLiteral("(empty)"), QString());
        for (const InputState& in : inputs)
            combo->addItem(QStringLiteral("%1 %2").arg(in.number).arg(QString::fromStdString(in.title)),
                           QString::fromStdString(in.key));
        const int at = combo->findData(remembered);
        combo->setCurrentIndex(at < 0 ? 0 : at);
    };
    for (QComboBox* slot : slots_)
        fill(slot, true);
    fill(target_, false);
}

// Brings everything that depends on the choices in line with them: the preview, the visible
// choosers and the controls of the active mode. A chooser beyond the layout's box count is hidden
// but keeps its input, which is back when a larger layout is picked.
void LayoutsWindow::refreshPreview()
{
    preview_->layout = selectedLayout();
    preview_->background = background_;
    preview_->labels.clear();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const bool shown = i < preview_->layout.boxes.size();
        slots_[i]->setVisible(shown);
        slotLabels_[i]->setVisible(shown);
        const QString text = slots_[i]->currentData().toString().isEmpty() ? QString() : slots_[i]->currentText();
        // Drops the input number before the first space, since the thumbnail puts the box number
        // there: "3 Camera 1" becomes "Camera 1". An empty box still adds an empty label, so that
        // label i stays with box i.
        preview_->labels << text.section(QLatin1Char(' '), 1);
    }
    name_->setEnabled(create_->isChecked());
    backgroundButton_->setEnabled(create_->isChecked());
    target_->setEnabled(arrange_->isChecked());
    preview_->update();
}

// Proposes inputs for the boxes: in arrange mode those the target's layers show now, otherwise the
// first ten of the show. With three keys the first three choosers are set and the other seven go
// to "(empty)", as does a key that the chooser does not list. Signals are blocked so that ten
// changes cost one refresh.
void LayoutsWindow::loadSlots()
{
    std::vector<std::string> keys;
    const Store& store = engine_.store();
    if (arrange_->isChecked()) {
        if (const InputState* in = store.inputByKey(target_->currentData().toString().toStdString()))
            keys = layerInputs(*in);
    } else {
        for (std::size_t i = 0; i < store.state.inputs.size() && i < slots_.size(); ++i)
            keys.push_back(store.state.inputs[i].key);
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const int at = i < keys.size() ? slots_[i]->findData(QString::fromStdString(keys[i])) : -1;
        const QSignalBlocker blocker(slots_[i]);
        slots_[i]->setCurrentIndex(at < 0 ? 0 : at);
    }
    refreshPreview();
}

// Errors from the engine, such as a target that no longer exists, end in a warning here, because
// an exception must not pass through Qt's signal handling. The style is saved first, so it is kept
// even when the layout could not be applied.
void LayoutsWindow::applyFromWindow()
{
    try {
        const Layout layout = selectedLayout();
        const LayoutStyle style = styleFromControls();
        saveLayoutStyle(engine_.store(), style);
        // All ten choosers are passed, hidden ones included, so entry i always belongs to box i.
        std::vector<std::string> inputs;
        for (QComboBox* slot : slots_)
            inputs.push_back(slot->currentData().toString().toStdString());
        if (arrange_->isChecked()) {
            applyLayout(engine_, target_->currentData().toString().toStdString(), layout, inputs, style,
                        animate_->value());
            return;
        }
        QString title = name_->text().trimmed();
        if (title.isEmpty())
            title = QString::fromStdString(layout.name);
        InputSource source;
        source.colour = background_.name().toUpper().toStdString();
        source.colourMode = "Colour";
        // The new input only supplies the background colour; its key is then used like any target.
        // The duration of 0 puts the boxes in place at once, whatever the Animate box says.
        const std::string key = engine_.inputList().addInput("Colour", source, title.toStdString()).key;
        applyLayout(engine_, key, layout, inputs, style, 0);
        showToast(QStringLiteral("Created input \"%1\"").arg(title), 2500);
    } catch (const std::exception& error) {
        showWarning(QString::fromUtf8(error.what()), QStringLiteral("Kavren"));
    }
}

}  // namespace

void openLayoutsWindow(Engine& engine, const std::string& targetKey)
{
    // Turns null by itself when the window is destroyed, so the next call builds a new one instead
    // of using a dangling pointer.
    static QPointer<LayoutsWindow> open;
    if (open) {
        open->raise();
        open->activateWindow();
        if (!targetKey.empty())
            open->chooseTarget(targetKey);
        return;
    }
    open = new LayoutsWindow(engine, targetKey);
    open->show();
}

}  // namespace kvn::workspace
