// The Colour Key tab: the chroma key (its colour from a dialog, from a click
// on the header picture or from the "Auto Chroma Key Presets" analysis), the
// luma key and the key/fill input of the input's colourKey record. The three
// keys work apart; the compositor applies them, this page edits them.
#include "engine/engine.h"
#include "model/colour_settings.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/picture_analysis.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/settings_widgets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn {

namespace {

// Ties a slider to a ColourKey field through a pointer to member, so one loop can build the three
// channel rows and the refresh can read them back.
struct KeySlider {
    const char* label;
    const char* colour;
    double ColourKey::*field;
};
const KeySlider kChannelRows[] = {
    {"Red", "#D00000", &ColourKey::red},
    {"Green", "#008A00", &ColourKey::green},
    {"Blue", "#0050E0", &ColourKey::blue},
};

// The shared form of the sliders on this page: 0 to 1 in steps of 0.01, shown with two decimals.
// Only the reset value, the colour and the widths differ.
SliderBox* unitSlider(const QString& label, std::optional<double> reset, const QColor& colour, int captionWidth,
                      int sliderWidth, QWidget* parent)
{
    return new SliderBox(label, 0, 1, 0.01, 2, reset, colour, captionWidth, sliderWidth, parent);
}

}  // namespace

// Builds the page once. Handlers change the input's colourKey through keyEdit, and the function
// passed to onRefresh shows the record again, including which controls can be used. Preset buttons
// take a longer way: they ask for a picture first and edit the record when it arrives.
QWidget* InputSettingsWindow::buildColourKey()
{
    QVBoxLayout* page = nullptr;
    QWidget* widget = settingsPage(page);
    // The inner function refers to the parameter change, so it must run before keyEdit returns.
    // Each handler keeps its own copy of keyEdit.
    const auto keyEdit = [this](std::function<void(ColourKey&)> change) {
        edit([&change](InputState& in) { change(in.colourKey); });
    };

    QHBoxLayout* top = hbox();
    auto* keyOn = new QCheckBox(QStringLiteral("Colour Key"), widget);
    // Carries no text. The refresh paints it with the key colour through its style sheet.
    auto* swatch = new QPushButton(widget);
    swatch->setFixedSize(44, 22);
    auto* pick = new Btn(QString(), QStringLiteral("Select the key colour from the preview"), widget);
    pick->setIcon(makeIcon(QStringLiteral("edit"), Qt::black, 16));
    pick->setFixedSize(28, 24);
    auto* dialog = new Btn(QString(), QStringLiteral("Color"), widget);
    dialog->setIcon(makeIcon(QStringLiteral("bars"), Qt::black, 16));
    dialog->setFixedSize(28, 24);
    auto* colourText = new QLabel(widget);
    colourText->setStyleSheet(QStringLiteral("font-family:Menlo,Consolas,monospace;color:#555;"));
    // The casts give the list one element type; a braced list of different pointer types would not
    // compile in a range-based for.
    for (QWidget* w : {static_cast<QWidget*>(keyOn), static_cast<QWidget*>(swatch), static_cast<QWidget*>(pick),
                       static_cast<QWidget*>(dialog), static_cast<QWidget*>(colourText)})
        top->addWidget(w);
    top->addStretch(1);
    page->addLayout(top);

    auto* chroma = new QGroupBox(QStringLiteral("Chroma Key"), widget);
    auto* chromaRow = new QHBoxLayout(chroma);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    // The left column takes the spare width while the channel sliders on the right keep theirs.
    chromaRow->addLayout(left, 1);
    chromaRow->addLayout(right, 0);

    SliderBox* tolerance = unitSlider(QStringLiteral("Chroma Key"), std::nullopt, QColor(), 120, 200, chroma);
    left->addWidget(tolerance);
    QHBoxLayout* filterRow = hbox();
    auto* filter = new QCheckBox(QStringLiteral("Chroma Key Filter"), chroma);
    filter->setFixedWidth(120);
    SliderBox* filterAmount = unitSlider(QString(), std::nullopt, QColor(), 0, 200, chroma);
    filterRow->addWidget(filter);
    filterRow->addWidget(filterAmount, 1);
    left->addLayout(filterRow);
    QHBoxLayout* aliasRow = hbox();
    auto* antiAliasing = new QCheckBox(QStringLiteral("Anti Aliasing"), chroma);
    antiAliasing->setFixedWidth(120);
    auto* aliasLevel = new QComboBox(chroma);
    // These labels are also the stored values: the handler writes the chosen text into
    // antiAliasingLevel. Rewording or translating one would change what the record holds.
    aliasLevel->addItems({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    aliasRow->addWidget(antiAliasing);
    aliasRow->addWidget(aliasLevel);
    aliasRow->addStretch(1);
    left->addLayout(aliasRow);
    QHBoxLayout* presetRow = hbox();
    presetRow->addWidget(rowLabel(QStringLiteral("Auto Chroma Key Presets"), 160));
    // The buttons count from 1 and the table from 0, so button 1 applies kChromaPresets[0]. The
    // index p is captured by value, as the loop has ended long before a click.
    for (int p = 0; p < int(std::size(kChromaPresets)); ++p) {
        auto* button = new QPushButton(QString::number(p + 1), chroma);
        button->setFixedWidth(30);
        presetRow->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, p] {
            readInputPicture(true, [this, p](const QImage& picture) {
                const KeyColourFind found = findKeyColour(picture);
                if (!found.hasPixels)
                    return;  // no picture: nothing is keyed
                const ChromaPreset& preset = kChromaPresets[p];
                // Everything goes in with one edit, so the key never works with one preset's
                // colour and another's strengths. The red, green and blue amounts, the luma key
                // and the key/fill input are left as they are.
                edit([&](InputState& in) {
                    ColourKey& key = in.colourKey;
                    key.enabled = true;
                    // A picture may have pixels and still give no key colour. The preset's
                    // settings then apply around the colour that was already set.
                    if (found.colour)
                        key.colour = found.colour->toStdString();
                    key.chromaKey = preset.chromaKey;
                    key.chromaFilter = preset.chromaFilter;
                    key.chromaFilterAmount = preset.chromaFilterAmount;
                    key.antiAliasing = preset.antiAliasing;
                    key.antiAliasingLevel = preset.antiAliasingLevel;
                });
            });
        });
    }
    auto* reset = new QPushButton(QStringLiteral("Reset"), chroma);
    presetRow->addWidget(reset);
    presetRow->addStretch(1);
    left->addLayout(presetRow);

    // Pairs each slider with its field for the refresh, which captures a copy of this list. It
    // must be full before onRefresh is called, or the sliders would not follow the record.
    std::vector<std::pair<SliderBox*, double ColourKey::*>> channels;
    for (const KeySlider& row : kChannelRows) {
        SliderBox* box = unitSlider(QString::fromLatin1(row.label), std::nullopt, QColor(row.colour), 50, 140, chroma);
        box->onChange = [keyEdit, field = row.field](double v) { keyEdit([&](ColourKey& k) { k.*field = v; }); };
        right->addWidget(box);
        channels.emplace_back(box, row.field);
    }
    right->addStretch(1);
    page->addWidget(chroma);

    auto* luma = new QGroupBox(QStringLiteral("Luma Key"), widget);
    auto* lumaColumn = new QVBoxLayout(luma);
    SliderBox* lumaKey = unitSlider(QStringLiteral("Luma Key"), 0.0, QColor(), 120, 200, luma);
    lumaColumn->addWidget(lumaKey);
    QHBoxLayout* fillRow = hbox();
    fillRow->addWidget(rowLabel(QStringLiteral("Key/Fill Input"), 120));
    // Stays empty here. The refresh fills it, since the list of inputs can change while the window
    // is open.
    auto* keyFill = new QComboBox(luma);
    fillRow->addWidget(keyFill);
    fillRow->addStretch(1);
    lumaColumn->addLayout(fillRow);
    page->addWidget(luma);
    page->addStretch(1);

    // QCheckBox::toggled also fires when code changes the box, so the refresh has to go through
    // showChecked and not call setChecked directly.
    connect(keyOn, &QCheckBox::toggled, this, [keyEdit](bool on) { keyEdit([on](ColourKey& k) { k.enabled = on; }); });
    // Serves both the swatch and the button beside it. The colour dialog runs an event loop, so
    // current is used only to choose the starting colour; the result is written through keyEdit,
    // which does not rely on that pointer.
    const auto chooseColour = [this, keyEdit] {
        const InputState* current = input();
        if (!current)
            return;
        const QColor chosen = QColorDialog::getColor(QColor(QString::fromStdString(current->colourKey.colour)), this,
                                                     QStringLiteral("Color"));
        if (!chosen.isValid())
            return;
        // QColor::name gives "#rrggbb" without alpha, and the record gets it in capitals: a chosen
        // "#00ff7f" is stored as "#00FF7F". A cancelled dialog returns an invalid colour and never
        // gets this far.
        keyEdit([name = chosen.name().toUpper().toStdString()](ColourKey& k) { k.colour = name; });
    };
    connect(swatch, &QPushButton::clicked, this, chooseColour);
    connect(dialog, &QPushButton::clicked, this, chooseColour);
    // A second click ends the picking without choosing a colour.
    connect(pick, &QPushButton::clicked, this, [this] { setPickingKeyColour(!pickingKeyColour); });
    tolerance->onChange = [keyEdit](double v) { keyEdit([v](ColourKey& k) { k.chromaKey = v; }); };
    filterAmount->onChange = [keyEdit](double v) { keyEdit([v](ColourKey& k) { k.chromaFilterAmount = v; }); };
    lumaKey->onChange = [keyEdit](double v) { keyEdit([v](ColourKey& k) { k.lumaKey = v; }); };
    connect(filter, &QCheckBox::toggled, this,
            [keyEdit](bool on) { keyEdit([on](ColourKey& k) { k.chromaFilter = on; }); });
    connect(antiAliasing, &QCheckBox::toggled, this,
            [keyEdit](bool on) { keyEdit([on](ColourKey& k) { k.antiAliasing = on; }); });
    connect(aliasLevel, &QComboBox::currentTextChanged, this, [keyEdit](const QString& text) {
        keyEdit([level = text.toStdString()](ColourKey& k) { k.antiAliasingLevel = level; });
    });
    // QComboBox::activated fires only for a choice made by the user, so refilling the list during
    // a refresh does not write to the record. An item with empty data clears keyFillInput, which
    // keeps "no input" apart from an empty key.
    connect(keyFill, &QComboBox::activated, this, [keyEdit, keyFill](int index) {
        const std::string key = keyFill->itemData(index).toString().toStdString();
        keyEdit([&key](ColourKey& k) {
            if (key.empty())
                k.keyFillInput.reset();
            else
                k.keyFillInput = key;
        });
    });
    connect(reset, &QPushButton::clicked, this, [keyEdit] {
        keyEdit([](ColourKey& k) {
            // Reset concerns the chroma key alone. The luma key and the key/fill input are saved
            // before the record is replaced by defaults and put back after it. The key is left
            // switched on, whatever the default says, so the controls stay usable. The key colour
            // and the channel amounts do return to their defaults.
            const double lumaKeep = k.lumaKey;
            const std::optional<std::string> fillKeep = k.keyFillInput;
            k = ColourKey{};
            k.enabled = true;
            k.lumaKey = lumaKeep;
            k.keyFillInput = fillKeep;
        });
    });

    onRefresh([=, this](const InputState& in) {
        const ColourKey& k = in.colourKey;
        const QString colour = QString::fromStdString(k.colour);
        showChecked(keyOn, k.enabled);
        // The sheet is compared before it is set, because Qt works out a widget's style anew on
        // each setStyleSheet call, and this runs on every refresh.
        const QString swatchSheet = QStringLiteral("background:%1;border:1px solid #555;").arg(colour);
        if (swatch->styleSheet() != swatchSheet)
            swatch->setStyleSheet(swatchSheet);
        showText(colourText, colour);
        // Disabling the group also disables its children, the preset buttons and Reset among them.
        // The luma group is not touched, as that key works without the chroma key.
        chroma->setEnabled(k.enabled);
        tolerance->setValue(k.chromaKey);
        showChecked(filter, k.chromaFilter);
        filterAmount->setValue(k.chromaFilterAmount);
        // Needs the group to be enabled as well: with the filter on but the colour key off, the
        // slider still cannot be used.
        filterAmount->setEnabled(k.chromaFilter);
        showChecked(antiAliasing, k.antiAliasing);
        setComboData(aliasLevel, QString::fromStdString(k.antiAliasingLevel));
        aliasLevel->setEnabled(k.antiAliasing);
        for (const auto& [box, field] : channels)
            box->setValue(k.*field);
        lumaKey->setValue(k.lumaKey);
        // The list has to be filled before the next line selects in it, or a newly added input
        // could not be found. A record without a key/fill input is looked up as the empty string.
        fillInputCombo(keyFill, engine_.store().state.inputs, inputKey, QStringLiteral("None"));
        setComboData(keyFill, QString::fromStdString(k.keyFillInput.value_or(std::string())));
        pick->setOn(pickingKeyColour);
    });
    return widget;
}

}  // namespace kvn
