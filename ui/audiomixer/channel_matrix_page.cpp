/*
 * Shows and edits the matrix that sends an input's source channels (columns) to the left and right
 * sides of the outputs (rows). A cell click patches the stored matrix directly, while a preset
 * runs as an engine function; the store's change signal then sets the buttons from the stored
 * matrix. A stored matrix with too few rows counts as not set and stands for the default, and both
 * drawing and toggling have to treat it that way.
 */
#include "engine/engine.h"
#include "model/function_call.h"
#include "model/input_audio.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/audiomixer/channel_pages.h"
#include "ui/audiomixer/page_layout.h"
#include "ui/audiomixer/strip_keys.h"
#include "ui/kit/buttons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kvn {

// In the order of the stored matrix's rows. Left rows have even indexes and right rows odd ones,
// and the default matrix depends on that: row 4, "Bus A L", takes column 4 % 2 = 0, the first
// channel.
const std::array<const char*, kMatrixRows> kMatrixRowLabels = {
    "Master L",     "Master R",     "Headphones L", "Headphones R", "Bus A L", "Bus A R",
    "Bus B L",      "Bus B R",      "Bus C L",      "Bus C R",      "Bus D L", "Bus D R",
    "Bus E L",      "Bus E R",      "Bus F L",      "Bus F R",      "Bus G L", "Bus G R",
};

namespace {

// "Current" must stay first: a cell click selects index 0, and applyMatrixPreset() compares with
// this entry. "1 + 2" is fixed here, so the added pairs begin with channel 3.
constexpr const char* kFixedPresets[] = {"Current", "Default", "1 + 2", "Mono", "Left", "Right", "Swap"};

using Matrix = std::vector<std::vector<double>>;

// Channel 1 to every left row, channel 2 to every right row.
Matrix defaultMatrix()
{
    Matrix matrix(kMatrixRows, std::vector<double>(kMatrixColumns, 0.0));
    for (int r = 0; r < kMatrixRows; ++r)
        matrix[std::size_t(r)][std::size_t(r % 2)] = 1.0;
    return matrix;
}

bool cellOn(const Matrix& matrix, int row, int column)
{
    // Answers as defaultMatrix() would without building it. With an empty matrix, row 3
    // ("Headphones R") shows its second column on and the rest off.
    if (matrix.size() < std::size_t(kMatrixRows))
        return column == row % 2;
    const std::vector<double>& cells = matrix[std::size_t(row)];
    // A row may be shorter than the grid; the cells it lacks read as off.
    return std::size_t(column) < cells.size() && cells[std::size_t(column)] > 0;
}

}  // namespace

QStringList matrixPresetNames(int channels)
{
    QStringList names;
    for (const char* name : kFixedPresets)
        names << QString::fromLatin1(name);
    // Only full pairs are listed. Two channels add nothing to the fixed names; three add "Channel
    // 1" to "Channel 3"; five add "3 + 4" and "Channel 1" to "Channel 5", the fifth having no
    // partner.
    if (channels > 3)
        for (int first = 3; first + 1 <= channels; first += 2)
            names << QStringLiteral("%1 + %2").arg(first).arg(first + 1);
    if (channels >= 3)
        for (int c = 1; c <= channels; ++c)
            names << QStringLiteral("Channel %1").arg(c);
    return names;
}

void toggleMatrixCell(Store& store, const std::string& inputKey, int row, int column)
{
    if (row < 0 || row >= kMatrixRows || column < 0 || column >= kMatrixColumns)
        return;
    patchInputAudio(store, inputKey, [row, column](InputAudio& audio) {
        // The default is written out before the cell flips, so the first click changes one cell of
        // what the page showed. Clicking row 0, column 1 on an empty matrix leaves channel 1 on in
        // "Master L" and adds channel 2.
        if (audio.matrix.size() < std::size_t(kMatrixRows))
            audio.matrix = defaultMatrix();
        std::vector<double>& cells = audio.matrix[std::size_t(row)];
        // Fills a short row with zeros. The range check above keeps the column below
        // kMatrixColumns, so the index is valid after this.
        if (std::size_t(column) >= cells.size())
            cells.resize(kMatrixColumns, 0.0);
        double& cell = cells[std::size_t(column)];
        // Any positive gain counts as on. A cell at 0.5 goes to 0 with the first click and to 1
        // with the second, so a partial gain does not come back.
        cell = cell > 0 ? 0.0 : 1.0;
        // After a manual edit the matrix no longer stands for a named preset.
        audio.matrixPreset = "Current";
    });
}

void refreshMatrixButtons(const Store& store, const std::string& inputKey, const std::vector<std::vector<Btn*>>& cells)
{
    const InputState* input = stripInput(store, inputKey);
    if (!input)
        return;
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            cells[r][c]->setOn(cellOn(input->audio.matrix, int(r), int(c)));
}

void applyMatrixPreset(Engine& engine, const std::string& inputKey, const QString& preset)
{
    // "Current" means the matrix as it is, so choosing it runs nothing.
    if (preset == QLatin1String(kFixedPresets[0]))
        return;
    engine.tryExecute(makeFunctionCall("AudioChannelMatrixApplyPreset", inputKey, preset.toStdString()));
}

QWidget* buildChannelMatrixPage(Engine& engine, const std::string& inputKey)
{
    Store& store = engine.store();
    // Fixes the number of columns for the life of the page.
    const int n = pageChannelCount(store, inputKey);
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page);
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(new QLabel(QStringLiteral("Preset")));
    auto* presets = new QComboBox;
    presets->addItems(matrixPresetNames(n));
    presetRow->addWidget(presets);
    presetRow->addStretch(1);
    layout->addLayout(presetRow);

    auto* gridWidget = new QWidget;
    auto* grid = new QGridLayout(gridWidget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int c = 0; c < n; ++c)
        grid->addWidget(new QLabel(QString::number(c + 1)), 0, c + 1, Qt::AlignCenter);
    const int w = n <= kDirectChannelColumns ? 30 : 20;
    // The sheet sizes the box inside the button's 1 px border, so the
    // button is w wide with it.
    const QString sheet =
        QStringLiteral("min-height:12px;max-height:16px;min-width:%1px;max-width:%1px;padding:0;").arg(w - 2);
    std::vector<std::vector<Btn*>> cells(kMatrixRows);
    for (int r = 0; r < kMatrixRows; ++r) {
        grid->addWidget(new QLabel(QString::fromLatin1(kMatrixRowLabels[std::size_t(r)])), r + 1, 0);
        for (int c = 0; c < n; ++c) {
            auto* cell = new Btn(QString(), QString());
            cell->setFixedSize(w, 16);
            cell->setStyleSheet(sheet);
            // The row counts from 0 and the channel from 1, so "matrixCell_0_1" is channel 1 to
            // "Master L".
            cell->setObjectName(QStringLiteral("matrixCell_%1_%2").arg(r).arg(c + 1));
            grid->addWidget(cell, r + 1, c + 1);
            QObject::connect(cell, &QPushButton::clicked, cell, [&store, inputKey, presets, r, c] {
                toggleMatrixCell(store, inputKey, r, c);
                // Selecting by code does not emit activated, so this only changes the text shown
                // and applies no preset.
                presets->setCurrentIndex(0);
            });
            cells[std::size_t(r)].push_back(cell);
        }
    }
    // The empty column after the last channel takes the spare width, which keeps the cells packed
    // to the left.
    grid->setColumnStretch(n + 1, 1);
    if (n <= kDirectChannelColumns) {
        layout->addWidget(gridWidget);
    } else {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(false);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(gridWidget);
        // The vertical scroll bar is off, so the area must be high enough for all rows; only the
        // width scrolls.
        scroll->setMinimumHeight(gridWidget->sizeHint().height() + 18);
        layout->addWidget(scroll);
    }
    layout->addStretch(1);

    // Uses activated, which only a user's choice emits, and also when the same entry is picked
    // again. A preset can thus be applied anew after edits.
    QObject::connect(presets, &QComboBox::activated, presets, [&engine, inputKey, presets](int index) {
        applyMatrixPreset(engine, inputKey, presets->itemText(index));
    });
    refreshMatrixButtons(store, inputKey, cells);
    QObject::connect(&store, &Store::changed, page, [&store, inputKey, cells] { refreshMatrixButtons(store, inputKey, cells); });
    return page;
}

}  // namespace kvn
