// The Source panel's sections of inputs that show one thing: a colour,
// a picture, a photo folder or slide deck, a title, and the notes of
// instant-replay and blank inputs.
#include "app/title_editor_hooks.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/title_state.h"
#include "sources/colour_source.h"
#include "sources/source.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/settings_widgets.h"
#include "ui/main/main_window.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn {

namespace {

// Fills the group box it is given with small sections, from a plain note up to a colour picker.
// What a section contains is settled while it is built, from the input's kind or mode at that
// moment; the functions given to onRefresh then update just the values. Buttons read the input or
// inputKey again when clicked instead of keeping a copy. Colour changes go through edit, and slide
// steps go to the running sources. The layout helper casts without a check, so the box must
// already carry a QVBoxLayout.
QVBoxLayout* stillLayout(QGroupBox* box)
{
    return static_cast<QVBoxLayout*>(box->layout());
}

// A labelled row with a read-only field; the caller may append to the row.
QLineEdit* readOnlyRow(QGroupBox* box, const QString& caption, QHBoxLayout*& row)
{
    auto* field = new QLineEdit(box);
    field->setReadOnly(true);
    // row is an out parameter: whatever the caller's pointer held is replaced by the new row. The
    // title section uses it to put its button beside the field.
    row = hbox();
    row->addWidget(rowLabel(caption, 70));
    row->addWidget(field, 1);
    stillLayout(box)->addLayout(row);
    return field;
}

}  // namespace

void InputSettingsWindow::buildColourSection(QGroupBox* box)
{
    const InputState* current = input();
    // Decided once and copied into the refresh function, so a section built for bars keeps its
    // disabled controls and grey swatch for as long as it exists.
    const bool bars = current && colourMode(*current) == "ColourBars";
    auto* mode = new QComboBox(box);
    // Filling an empty combo box selects its first entry and emits currentTextChanged. The handler
    // is connected further down, so building the section does not write "Colour" into the input.
    mode->addItems({QStringLiteral("Colour"), QStringLiteral("ColourBars"), QStringLiteral("Transparent")});
    auto* swatch = new QPushButton(box);
    swatch->setFixedSize(60, 26);
    auto* row = hbox();
    row->addWidget(mode);
    row->addWidget(swatch);
    row->addStretch(1);
    stillLayout(box)->addLayout(row);
    if (bars) {
        mode->setEnabled(false);
        swatch->setEnabled(false);
        mode->setToolTip(
            QStringLiteral("A Colour Bars input always shows colour bars. Add a Colour input for a solid colour."));
    }

    connect(swatch, &QPushButton::clicked, this, [this] {
        const InputState* now = input();
        if (!now)
            return;
        // An input with no stored colour opens the dialog on black, the same fallback the swatch
        // uses.
        const QColor initial(QString::fromStdString(now->source.colour.value_or("#000000")));
        const QColor chosen = QColorDialog::getColor(initial, this, QStringLiteral("Color"));
        if (!chosen.isValid())
            return;  // cancelled
        // Colour and mode change in one edit, so picking a colour while the mode is Transparent
        // also switches to the solid colour. Pure red comes from QColor as "#ff0000" and is stored
        // as "#FF0000"; this form carries no alpha.
        edit([name = chosen.name().toUpper().toStdString()](InputState& in) {
            in.source.colour = name;
            in.source.colourMode = "Colour";
        });
    });
    // Every change of the shown mode, not only a choice in the list.
    connect(mode, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { edit([mode = text.toStdString()](InputState& in) { in.source.colourMode = mode; }); });
    onRefresh([=](const InputState& in) {
        const QString colour = bars ? QStringLiteral("#7A7A7A")
                                    : QString::fromStdString(in.source.colour.value_or("#000000"));
        const QString sheet = QStringLiteral("background:%1;border:1px solid #555;").arg(colour);
        // Setting a style sheet makes Qt restyle the widget even if the text is the same, so
        // unchanged colours are skipped.
        if (swatch->styleSheet() != sheet)
            swatch->setStyleSheet(sheet);
        setComboData(mode, bars ? QStringLiteral("ColourBars")
                                : QString::fromStdString(in.source.colourMode.value_or("Colour")));
    });
}

void InputSettingsWindow::buildPictureSection(QGroupBox* box)
{
    const InputState* current = input();
    const std::string type = current ? current->type : std::string();
    QHBoxLayout* row = nullptr;
    // Only kinds whose slides are Pictures are labelled as a folder; a single picture and any
    // other slide kind show a file.
    QLineEdit* path = readOnlyRow(box, inputKind(type).slides == Slides::Pictures ? QStringLiteral("Folder") : QStringLiteral("File"), row);
    onRefresh([path](const InputState& in) { showText(path, QString::fromStdString(in.source.path.value_or(""))); });
    // A single picture has nothing to step through, so its section ends with the path row.
    if (inputKind(type).slides == Slides::None)
        return;

    auto* previous = new QPushButton(QStringLiteral("Previous"), box);
    auto* next = new QPushButton(QStringLiteral("Next"), box);
    auto* counter = new QLabel(box);
    auto* steps = hbox();
    steps->addWidget(previous);
    steps->addWidget(next);
    steps->addWidget(counter);
    steps->addStretch(1);
    stillLayout(box)->addLayout(steps);
    connect(previous, &QPushButton::clicked, this, [this] { engine_.sources().previousItem(inputKey); });
    connect(next, &QPushButton::clicked, this, [this] { engine_.sources().nextItem(inputKey); });
    // The index counts from 0, so the first of 12 items reads "1 / 12"; it is widened before the
    // addition so that the largest int cannot overflow. The source is looked up on each refresh
    // rather than kept, and while there is none the total reads 0.
    onRefresh([this, counter](const InputState& in) {
        Source* source = engine_.sources().sourceFor(inputKey);
        showText(counter, QStringLiteral("%1 / %2").arg(qint64(in.selectedIndex) + 1).arg(source ? source->itemCount() : 0));
    });
}

void InputSettingsWindow::buildTitleSection(QGroupBox* box)
{
    QHBoxLayout* row = nullptr;
    QLineEdit* templateId = readOnlyRow(box, QStringLiteral("Template"), row);
    auto* editTitle = new QPushButton(QStringLiteral("Edit Title"), box);
    editTitle->setStyleSheet(QStringLiteral("background:#006400;color:#fff;border:1px solid #189618;"));
    row->addWidget(editTitle);
    // The input is fetched again at the click, and the editor opens only if gt is set at that
    // moment; otherwise the click does nothing.
    connect(editTitle, &QPushButton::clicked, this, [this] {
        const InputState* now = input();
        if (now && now->gt)
            openTitleEditor(inputKey);
    });
    onRefresh([templateId](const InputState& in) {
        // With gt unset the field is emptied, so no earlier template name stays on show.
        showText(templateId, in.gt ? QString::fromStdString(in.gt->templateId) : QString());
    });
}

void InputSettingsWindow::buildReplayNote(QGroupBox* box)
{
    auto* note = new QLabel(QStringLiteral("Replay inputs are controlled from the Instant Replay panel (Instant Replay "
                                           "button next to Audio Mixer)."),
                            box);
    note->setWordWrap(true);
    stillLayout(box)->addWidget(note);
    auto* show = new QPushButton(QStringLiteral("Show Instant Replay Controller"), box);
    auto* row = hbox();
    row->addWidget(show);
    row->addStretch(1);
    stillLayout(box)->addLayout(row);
    // The lambda needs nothing from this window, but passing it as context ends the connection
    // when the window is destroyed. Without a main window the click has no effect.
    connect(show, &QPushButton::clicked, this, [] {
        if (MainWindow* main = MainWindow::instance())
            main->showBottomTab(QStringLiteral("Replay"));
    });
}

// The text is fixed, so nothing is registered with onRefresh.
void InputSettingsWindow::buildBlankNote(QGroupBox* box)
{
    auto* note =
        new QLabel(QStringLiteral("Blank inputs have no source. Use Layers to build a composition on top of it."), box);
    note->setStyleSheet(QStringLiteral("color:#555;"));
    stillLayout(box)->addWidget(note);
}

}  // namespace kvn
