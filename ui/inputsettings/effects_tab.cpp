// The Effects tab: the input's list of up to four picture effects (Gaussian
// blur, LUT, alpha mask), each with its on check, strength, file and crop.
// The compositor applies the enabled ones in list order; this page edits the
// list, and keeps only which row is selected.
#include "model/input_state.h"
#include "model/picture_effects.h"
#include "model/uuid.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/picture_analysis.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/labels.h"
#include "ui/kit/settings_widgets.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace kvn {

namespace {

const QString kImageFilter =
    QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp);;All Files (*)");

// One row for each effect the Add menu offers: the strength a new one starts with and which
// controls the Properties page shows for it. An effect whose type isn't in the table still gets a
// list row and a page, through the fallbacks in effectName, effectFileFilter and the refresh.
struct EffectType {
    const char* type;
    const char* name;
    double strength;  // of a new effect
    bool showsStrength;
    bool showsFile;
    bool showsMaskNote;
    const char* filter;
};
const EffectType kEffectTypes[] = {
    {"GaussianBlur", "Gaussian Blur", 0.1, true, false, false, ""},
    {"LUT", "LUT", 1.0, true, true, false, "LUT (*.cube);;All Files (*)"},
    {"AlphaMask", "Alpha Mask", 1.0, false, true, true, ""},
};
constexpr int kMostEffects = 4;

// Null for a type the table doesn't have, so callers must check before they read the row.
const EffectType* effectType(const std::string& type)
{
    for (const EffectType& row : kEffectTypes)
        if (type == row.type)
            return &row;
    return nullptr;
}

QString effectName(const std::string& type)
{
    // An unknown type is shown by its stored text.
    const EffectType* row = effectType(type);
    return row ? QString::fromLatin1(row->name) : QString::fromStdString(type);
}

QString effectFileFilter(const std::string& type)
{
    const EffectType* row = effectType(type);
    // An unknown type, or a row whose filter text is empty, gets the image filter.
    return row && *row->filter ? QString::fromLatin1(row->filter) : kImageFilter;
}

// The four crop edges: which field, on which axis, the low or high end.
struct EffectCropEdge {
    const char* label;
    int arrow;  // ArrowLabel: 4 right, 6 down, 3 left, 5 up
    // The member of EffectCrop this row edits, so that one loop can build, change and show all
    // four edges.
    double EffectCrop::*field;
    bool vertical;
    bool high;
};
const EffectCropEdge kCropEdges[] = {
    {"Crop X1", 4, &EffectCrop::x1, false, false},
    {"Crop Y1", 6, &EffectCrop::y1, true, false},
    {"Crop X2", 3, &EffectCrop::x2, false, true},
    {"Crop Y2", 5, &EffectCrop::y2, true, true},
};

// The edge moved to `fraction`, kept on its side of the opposite edge.
void moveCropEdge(EffectCrop& crop, const EffectCropEdge& edge, double fraction)
{
    // The opposite edge on the same axis: x2 for Crop X1, y1 for Crop Y2.
    double EffectCrop::*other = edge.vertical ? (edge.high ? &EffectCrop::y1 : &EffectCrop::y2)
                                              : (edge.high ? &EffectCrop::x1 : &EffectCrop::x2);
    // A low edge stops at the high one and the reverse. With x2 at 0.8, dragging Crop X1 to 0.9
    // stores min(0.8, 0.9) = 0.8: the edges may meet but don't cross.
    crop.*edge.field = edge.high ? std::max(crop.*other, fraction) : std::min(crop.*other, fraction);
}

Btn* listIconButton(const char* icon, const QString& toolTip, QWidget* parent)
{
    auto* button = new Btn(QString(), toolTip, parent);
    button->setIcon(makeIcon(QString::fromLatin1(icon), QColor(QStringLiteral("#D8DADD")), 16));
    return button;
}

}  // namespace

QWidget* InputSettingsWindow::buildEffects()
{
    QVBoxLayout* page = nullptr;
    QWidget* widget = darkSettingsPage(page);
    // The callbacks below share this row number and keep it alive after this function returns. It
    // can be past the end between a change of the list and the next refresh, so its uses as an
    // index are bounds checked.
    auto selected = std::make_shared<int>(0);
    // An edit of the selected effect; nothing when that row is gone.
    const auto editSelected = [this, selected](std::function<void(EffectState&)> change) {
        // The row is copied at the moment of the call, but `change` is captured by reference: this
        // relies on edit running the function before it returns.
        edit([&change, row = *selected](InputState& in) {
            if (row >= 0 && row < int(in.effects.size()))
                change(in.effects[std::size_t(row)]);
        });
    };

    QHBoxLayout* columns = hbox();
    columns->setSpacing(14);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    QHBoxLayout* listRow = hbox();
    auto* list = new QListWidget(widget);
    list->setFixedSize(250, 190);
    listRow->addWidget(list);
    auto* moveColumn = new QVBoxLayout;
    Btn* up = listIconButton("up", QStringLiteral("Move Up"), widget);
    Btn* down = listIconButton("down", QStringLiteral("Move Down"), widget);
    moveColumn->addWidget(up);
    moveColumn->addWidget(down);
    moveColumn->addStretch(1);
    listRow->addLayout(moveColumn);
    left->addLayout(listRow);
    QHBoxLayout* addRow = hbox();
    Btn* add = listIconButton("plus", QStringLiteral("Add Effect"), widget);
    Btn* remove = listIconButton("minus", QStringLiteral("Remove Effect"), widget);
    addRow->addWidget(add);
    addRow->addWidget(remove);
    addRow->addStretch(1);
    left->addLayout(addRow);
    left->addStretch(1);
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* tabs = new QTabWidget(widget);
    tabs->setMinimumWidth(360);
    right->addWidget(tabs);
    auto* hint = new QLabel(QStringLiteral("Click [+] to add an effect (Gaussian Blur, LUT, Alpha Mask)."), widget);
    hint->setStyleSheet(QStringLiteral("color:#9AA;"));
    right->addWidget(hint);
    right->addStretch(1);
    columns->addLayout(right, 1);
    page->addLayout(columns);
    page->addStretch(1);

    auto* properties = new QWidget(tabs);
    auto* propertiesLayout = new QVBoxLayout(properties);
    auto* title = new QLabel(properties);
    title->setStyleSheet(QStringLiteral("font-weight:700;"));
    propertiesLayout->addWidget(title);
    auto* strength = new SliderBox(QStringLiteral("Strength"), 0, 1, 0.01, 2, std::nullopt, QColor(), 70, 200, properties);
    propertiesLayout->addWidget(strength);
    auto* fileRow = new QWidget(properties);
    auto* fileLayout = hbox();
    fileRow->setLayout(fileLayout);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(rowLabel(QStringLiteral("File"), 70));
    auto* fileName = new QLineEdit(fileRow);
    fileName->setReadOnly(true);
    fileLayout->addWidget(fileName, 1);
    auto* browse = new Btn(QStringLiteral("Browse"), QString(), fileRow);
    fileLayout->addWidget(browse);
    Btn* clear = listIconButton("trash", QStringLiteral("Clear"), fileRow);
    fileLayout->addWidget(clear);
    propertiesLayout->addWidget(fileRow);
    auto* maskNote =
        new QLabel(QStringLiteral("White areas of the mask image are visible, black areas are transparent."), properties);
    maskNote->setStyleSheet(QStringLiteral("color:#9AA;"));
    propertiesLayout->addWidget(maskNote);
    propertiesLayout->addStretch(1);
    tabs->addTab(properties, QStringLiteral("Properties"));

    auto* cropPage = new QWidget(tabs);
    auto* cropLayout = new QVBoxLayout(cropPage);
    // In the order of kCropEdges; the refresh pairs the two by index.
    std::vector<SliderBox*> cropBoxes;
    for (const EffectCropEdge& edge : kCropEdges) {
        // 1920 is only a range to start with; the refresh puts the input's width or height in its
        // place.
        auto* box = new SliderBox(QString::fromLatin1(edge.label), 0, 1920, 1, 0, std::nullopt, QColor(), 68, 200,
                                  cropPage);
        box->caption->arrow = edge.arrow;
        // `edge` refers to an element of kCropEdges, not to a loop copy, so the reference stays
        // valid for as long as the box exists.
        box->onChange = [this, editSelected, &edge](double value) {
            const InputState* current = input();
            if (!current)
                return;
            // The box counts pixels while the crop is stored as a fraction of the picture: 480 on
            // an axis of 1920 becomes 0.25. The size is read at each change because the input's
            // picture size can differ from when the page was built.
            const double size = cropAxis(edge.vertical ? current->height : current->width);
            editSelected([&](EffectState& effect) { moveCropEdge(effect.crop, edge, value / size); });
        };
        cropLayout->addWidget(box);
        cropBoxes.push_back(box);
    }
    QHBoxLayout* cropResetRow = hbox();
    auto* cropReset = new Btn(QStringLiteral("Reset"), QString(), cropPage);
    cropResetRow->addWidget(cropReset);
    cropResetRow->addStretch(1);
    cropLayout->addLayout(cropResetRow);
    cropLayout->addStretch(1);
    tabs->addTab(cropPage, QStringLiteral("Crop"));

    connect(list, &QListWidget::currentRowChanged, this, [this, selected](int row) {
        // Minus one means the list has no current row. The last selection is kept then, and the
        // refresh brings it into range if needed.
        if (row < 0)
            return;
        *selected = row;
        // The selection isn't part of the input's state, so picking a row makes no edit; the page
        // has to be refreshed here to show the other effect.
        refresh();
    });
    // This signal comes for a changed text as well as for a changed tick. The refresh blocks the
    // list's signals while it writes the rows, so its own writes don't arrive here as edits.
    connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* item) {
        const int row = list->row(item);
        const bool on = item->checkState() == Qt::Checked;
        edit([row, on](InputState& in) {
            if (row >= 0 && row < int(in.effects.size()))
                in.effects[std::size_t(row)].enabled = on;
        });
    });
    auto* addMenu = new QMenu(add);
    for (const EffectType& type : kEffectTypes) {
        // `type` refers into the static table, so it is still valid when the menu entry is chosen.
        addMenu->addAction(QString::fromLatin1(type.name), this, [this, selected, &type] {
            edit([&](InputState& in) {
                // The add button is disabled at the limit, but the count is tested again on the
                // state being edited. The selection moves inside the edit, after the new row
                // exists, so a refused add leaves it where it was.
                if (in.effects.size() >= kMostEffects)
                    return;
                EffectState effect;
                effect.id = makeUuid();
                effect.type = type.type;
                effect.enabled = true;
                effect.strength = type.strength;
                in.effects.push_back(effect);
                *selected = int(in.effects.size()) - 1;
            });
        });
    }
    connect(add, &QPushButton::clicked, this, [add, addMenu] { addMenu->popup(add->mapToGlobal(add->rect().bottomLeft())); });
    connect(remove, &QPushButton::clicked, this, [this, selected] {
        // Copied before the edit, since a refresh of the shortened list may clamp *selected.
        // Afterwards the row above is selected: removing row 2 selects row 1, and removing row 0
        // stays at 0, which is now the effect that followed.
        const int row = *selected;
        edit([row](InputState& in) {
            if (row >= 0 && row < int(in.effects.size()))
                in.effects.erase(in.effects.begin() + row);
        });
        *selected = std::max(row - 1, 0);
        refresh();
    });
    const auto move = [this, selected](int by) {
        const int from = *selected;
        const int to = from + by;
        const InputState* current = input();
        // The move ends at either end of the list: up from row 0 gives -1 and nothing happens. An
        // empty list is caught here too, as row 0 isn't below a size of 0.
        if (!current || from < 0 || to < 0 || from >= int(current->effects.size()) || to >= int(current->effects.size()))
            return;
        // The whole records change places, so file, strength, crop and on check travel with the
        // effect. The selection then follows it, so repeated clicks keep moving the same effect.
        edit([from, to](InputState& in) { std::swap(in.effects[std::size_t(from)], in.effects[std::size_t(to)]); });
        *selected = to;
        refresh();
    };
    connect(up, &QPushButton::clicked, this, [move] { move(-1); });
    connect(down, &QPushButton::clicked, this, [move] { move(1); });
    strength->onChange = [editSelected](double v) { editSelected([v](EffectState& e) { e.strength = v; }); };
    connect(browse, &QPushButton::clicked, this, [this, selected, editSelected] {
        const InputState* current = input();
        if (!current || *selected >= int(current->effects.size()))
            return;
        // The filter depends on the effect's type, so the effect is read before the file dialog
        // opens.
        const QString filter = effectFileFilter(current->effects[std::size_t(*selected)].type);
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Browse"), QString(), filter);
        // Cancelling the dialog gives an empty path, which keeps the present file.
        if (!path.isEmpty())
            editSelected([file = path.toStdString()](EffectState& e) { e.file = file; });
    });
    // Reset leaves the effect with no file, which is different from an empty name: the refresh
    // shows None and hides this button.
    connect(clear, &QPushButton::clicked, this, [editSelected] { editSelected([](EffectState& e) { e.file.reset(); }); });
    // A default EffectCrop replaces all the edges at once, so the limits moveCropEdge sets between
    // opposite edges play no part.
    connect(cropReset, &QPushButton::clicked, this,
            [editSelected] { editSelected([](EffectState& e) { e.crop = EffectCrop{}; }); });

    onRefresh([=](const InputState& in) {
        const int n = int(in.effects.size());
        // The list can have become shorter: with row 2 selected and two effects left, the
        // selection becomes 1. With none left it is 0, which is no valid row, hence the return
        // further down before the effect is read.
        if (*selected >= n)
            *selected = std::max(n - 1, 0);
        {
            // Without this, writing a text or a tick would come back through itemChanged as an
            // edit, and setting the current row would call refresh from inside the refresh.
            const QSignalBlocker blocker(list);
            // The rows are built anew only when their number changes. After a swap the same items
            // stay and just take the other effect's text and tick.
            if (list->count() != n) {
                list->clear();
                for (int i = 0; i < n; ++i) {
                    // An item constructed with the list as its parent is added to it at once, so
                    // no addItem follows.
                    auto* item = new QListWidgetItem(list);
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                }
            }
            for (int i = 0; i < n; ++i) {
                const EffectState& effect = in.effects[std::size_t(i)];
                QListWidgetItem* item = list->item(i);
                // The number is the place in the list, counted from 1, as in "LUT      Effect 2";
                // it changes when the effect is moved.
                const QString text = QStringLiteral("%1      Effect %2").arg(effectName(effect.type)).arg(i + 1);
                if (item->text() != text)
                    item->setText(text);
                const Qt::CheckState check = effect.enabled ? Qt::Checked : Qt::Unchecked;
                if (item->checkState() != check)
                    item->setCheckState(check);
            }
            if (n > 0 && list->currentRow() != *selected)
                list->setCurrentRow(*selected);
        }
        add->setEnabled(n < kMostEffects);
        remove->setEnabled(n > 0);
        up->setEnabled(n > 1);
        down->setEnabled(n > 1);
        // The tabs and the hint take turns: with no effect there is nothing to edit, and the hint
        // says how to add one.
        tabs->setVisible(n > 0);
        hint->setVisible(n == 0);
        if (n == 0)
            return;
        const EffectState& effect = in.effects[std::size_t(*selected)];
        const EffectType* type = effectType(effect.type);
        showText(title, effectName(effect.type) + QStringLiteral(" Properties"));
        // A type missing from the table keeps its strength and file controls, so its stored values
        // can still be seen and changed. The mask note appears only for a known type that asks for
        // it.
        strength->setVisible(!type || type->showsStrength);
        strength->setValue(effect.strength);
        fileRow->setVisible(!type || type->showsFile);
        maskNote->setVisible(type && type->showsMaskNote);
        const QString path = QString::fromStdString(effect.file.value_or(std::string()));
        showText(fileName, effect.file ? QFileInfo(path).fileName() : QStringLiteral("None"));
        // The field shows the bare file name; the full path is in the tool tip.
        fileName->setToolTip(path);
        clear->setVisible(effect.file.has_value());
        const double width = cropAxis(in.width);
        const double height = cropAxis(in.height);
        for (std::size_t i = 0; i < cropBoxes.size(); ++i) {
            const EffectCropEdge& edge = kCropEdges[i];
            const double size = edge.vertical ? height : width;
            // The range comes before the value, so that the value is set against the present
            // picture size and not the previous one.
            cropBoxes[i]->setRange(0, size);
            // The stored fraction as whole pixels: 0.25 on an axis of 1080 shows 270.
            cropBoxes[i]->setValue(std::round(effect.crop.*edge.field * size));
        }
    });
    return widget;
}

}  // namespace kvn
