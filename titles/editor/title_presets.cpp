// The Title Editor's presets column: adding, removing, clearing, importing
// and exporting presets, recalling them through the engine's preset
// functions, and their list labels.
#include "titles/editor/title_presets.h"

#include "model/bounded_file.h"
#include "model/input_state.h"
#include "model/json.h"
#include "model/store.h"
#include "render/view_kind.h"
#include "titles/editor/editor_look.h"
#include "titles/editor/title_editor.h"
#include "titles/editor/title_fields.h"
#include "titles/title_source.h"
#include "titles/tool_widgets.h"
#include "ui/kit/buttons.h"
#include "ui/kit/save_dialog.h"
#include "ui/monitor/monitor_view.h"
#include "ui/windows/message_boxes.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {
// A presets file holds texts for a title: a few KB in practice.
constexpr qint64 kMaxPresetFileBytes = qint64(4) << 20;
}  // namespace


// Builds the column's widgets as children of `body`. The buttons and the list are kept in members
// because refreshPresets() fills and enables them later; nothing is listed yet when this returns.
QWidget* TitleEditor::buildPresetsColumn()
{
    auto* column = new QWidget(body);
    column->setObjectName(QStringLiteral("tePresets"));
    column->setFixedWidth(240);
    column->setStyleSheet(QStringLiteral("QWidget#tePresets{border-left:1px solid #2E353D;}"));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Presets"), column);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    box->addWidget(title);
    auto button = [this, column](QHBoxLayout* row, const QString& text, const QString& tip, void (TitleEditor::*action)()) {
        auto* b = new Btn(text, tip, column);
        // `action` is captured by value, since the click comes long after this function's locals
        // are gone.
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        row->addWidget(b);
        return b;
    };
    auto* edit = new QHBoxLayout;
    edit->setSpacing(4);
    plusButton = button(edit, {}, QStringLiteral("Add the current text as a preset"), &TitleEditor::addPreset);
    minusButton = button(edit, {}, QStringLiteral("Remove the selected preset"), &TitleEditor::removePreset);
    // Plus and minus were made without text; they get an icon and a narrow fixed width here so
    // that five buttons fit the row.
    for (auto [b, icon] : {std::pair{plusButton, "plus"}, std::pair{minusButton, "minus"}}) {
        b->setFixedWidth(26);
        b->setIcon(titles::toolIcon(QString::fromLatin1(icon), QColor("#D8DADD"), 12));
    }
    clearButton = button(edit, QStringLiteral("Clear"), {}, &TitleEditor::clearPresets);
    importButton = button(edit, QStringLiteral("Import"), {}, &TitleEditor::importPresets);
    exportButton = button(edit, QStringLiteral("Export"), {}, &TitleEditor::exportPresets);
    edit->addStretch(1);
    box->addLayout(edit);
    auto* steps = new QHBoxLayout;
    steps->setSpacing(4);
    previousButton = new Btn(QStringLiteral("\u25C0 Previous"), QStringLiteral("PreviousTitlePreset"), column);
    nextButton = new Btn(QStringLiteral("Next \u25B6"), QStringLiteral("NextTitlePreset"), column);
    // The captured names are string literals, so the pointers stay valid for as long as the
    // buttons live.
    for (auto [b, function] : {std::pair{previousButton, "PreviousTitlePreset"}, std::pair{nextButton, "NextTitlePreset"}}) {
        connect(b, &QPushButton::clicked, this, [this, function] {
            // The draft is discarded before the recall, in the same order as for a click in the
            // list below.
            discardDraft();
            run(function);
        });
        steps->addWidget(b, 1);
    }
    box->addLayout(steps);
    presetList = new QListWidget(column);
    presetList->setObjectName(QStringLiteral("tePresetList"));
    presetList->setMinimumHeight(80);
    presetList->setStyleSheet(QString::fromLatin1(titles::kEditorListStyle));
    connect(presetList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The row carries its 0-based preset index as data; the "No presets" row carries -1 and
        // must not recall anything.
        const int index = item->data(Qt::UserRole).toInt();
        if (index < 0)
            return;
        discardDraft();
        // The engine function is given a 1-based number: the first row, index 0, sends "1".
        run("SelectTitlePreset", std::to_string(index + 1));
    });
    box->addWidget(presetList, 1);
    const QSize out = titles::outputSizeOf(store.settings.display.outputSize);
    preview = new MonitorView(ViewKind{ViewKind::Input, inputKey}, 2, engine, column);
    preview->setObjectName(QStringLiteral("tePreview"));
    // The height follows the output's shape: 1920 x 1080 gives 222 * 1080 / 1920 = 124.9, rounded
    // to 125. The max() calls keep an empty output size from dividing by zero.
    preview->setFixedSize(222, int(std::lround(222.0 * std::max(out.height(), 1) / std::max(out.width(), 1))));
    box->addWidget(preview);
    return column;
}

// Rebuilds the list only when the presets or the selection differ from the last call, so repeated
// calls with the same state leave its scroll position alone. The buttons are set on each call.
void TitleEditor::refreshPresets(const TitleState& gt)
{
    // The signature starts with the selection, so a mere change of selection also rebuilds the
    // list and moves the highlight.
    std::string signature = std::to_string(gt.selectedPreset);
    // The control character before each preset keeps the borders visible: "ab", "c" and "a", "bc"
    // would otherwise give the same signature.
    for (const std::string& p : gt.presets)
        signature += char(30) + p;
    if (signature != presetsSignature) {
        presetsSignature = signature;
        // clear() deletes the items, so no item pointer may be kept across a refresh.
        presetList->clear();
        for (int i = 0; i < int(gt.presets.size()); ++i) {
            const std::string& text = gt.presets[std::size_t(i)];
            auto* item = new QListWidgetItem(QStringLiteral("%1   %2").arg(i + 1).arg(titles::presetLabel(text, i)));
            item->setData(Qt::UserRole, i);
            item->setToolTip(QString::fromStdString(text));
            presetList->addItem(item);
            // Setting the current item from code does not emit itemClicked, so showing the
            // selection does not recall the preset again.
            if (i == gt.selectedPreset)
                presetList->setCurrentItem(item);
        }
        if (gt.presets.empty()) {
            auto* item = new QListWidgetItem(QStringLiteral("No presets"));
            item->setData(Qt::UserRole, -1);
            // The row is enabled but not selectable. It can still be clicked, which is why the
            // click handler tests for -1.
            item->setFlags(Qt::ItemIsEnabled);
            item->setForeground(QColor("#8A939C"));
            presetList->addItem(item);
        }
    }
    const std::size_t n = gt.presets.size();
    minusButton->setEnabled(n >= 1);
    clearButton->setEnabled(n >= 1);
    exportButton->setEnabled(n >= 1);
    // Stepping needs at least two presets, while removing, clearing and exporting need one.
    previousButton->setEnabled(n >= 2);
    nextButton->setEnabled(n >= 2);
}

void TitleEditor::addPreset()
{
    // A preset is a JSON object from field name to value, taken from all fields and not only the
    // text ones. Fields that share a name leave one entry, with the last one's value.
    updGt(store, inputKey, [](TitleState& gt, InputState&) {
        Json preset = Json::object();
        for (const TitleField& f : gt.fields)
            preset[f.name] = f.value;
        gt.presets.push_back(dumpJson(preset));
        // The new preset becomes the selected one, so removePreset() right after it takes away the
        // same preset.
        gt.selectedPreset = int(gt.presets.size()) - 1;
    });
}

void TitleEditor::removePreset()
{
    updGt(store, inputKey, [](TitleState& gt, InputState&) {
        const int n = int(gt.presets.size());
        // The count is tested on the state being changed, not on the button, which only reflects
        // the last refresh.
        if (n == 0)
            return;
        // Clamped because the stored selection may lie outside the list; erase() needs a valid
        // position.
        const int i = std::clamp(gt.selectedPreset, 0, n - 1);
        gt.presets.erase(gt.presets.begin() + i);
        // The selection stays on the preset that moved into the gap, or on the new last one.
        // Removing index 2 of 3 gives min(2, 1) = 1; removing the only preset gives 0.
        gt.selectedPreset = std::min(i, std::max(0, n - 2));
    });
}

void TitleEditor::clearPresets()
{
    if (!confirmQuestion(QStringLiteral("Remove all presets from this title?"), QStringLiteral("Kavren")))
        return;
    updGt(store, inputKey, [](TitleState& gt, InputState&) {
        gt.presets.clear();
        // An empty list keeps the selection at 0, as removePreset() leaves it, so the index is
        // never negative here.
        gt.selectedPreset = 0;
    });
}

void TitleEditor::importPresets()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Presets"), QString(),
                                                      QStringLiteral("Title Presets (*.json *.csv *.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    QString why;
    // The size limit applies before any parsing; a file that cannot be read leaves its reason in
    // `why`.
    const std::optional<QByteArray> file = tryReadBoundedFile(path, kMaxPresetFileBytes, &why);
    if (!file) {
        showWarning(QStringLiteral("Unable to import presets: ") + why, QStringLiteral("Kavren"));
        return;
    }
    const QString text = QString::fromUtf8(*file);
    // Line lists have no header row, so their columns go to the title's "Text" fields in field
    // order. JSON files do not use these names.
    std::vector<std::string> textFields;
    if (const TitleState* gt = state())
        for (const TitleField& f : gt->fields)
            if (f.type == "Text")
                textFields.push_back(f.name);
    std::vector<std::string> added;
    // Parsing finishes before the store is touched: an error halfway through the file adds no
    // presets at all.
    try {
        added = titles::readPresetFile(path, text, textFields);
    } catch (const std::exception& e) {
        showWarning(QStringLiteral("Unable to import presets: %1").arg(QString::fromUtf8(e.what())),
                    QStringLiteral("Kavren"));
        return;
    }
    updGt(store, inputKey, [&added](TitleState& gt, InputState&) {
        // Imported presets go after the existing ones, duplicates included, so the selected index
        // still points to the same preset.
        gt.presets.insert(gt.presets.end(), added.begin(), added.end());
    });
    showToast(QStringLiteral("%1 preset(s) imported").arg(added.size()), 2500);
}

void TitleEditor::exportPresets()
{
    // This first lookup supplies the suggested file name, built from the input's title.
    const InputState* input = store.inputByKey(inputKey);
    if (!input || !input->gt)
        return;
    const QString path = askSaveFileName(
        this, QStringLiteral("Export Presets"), QString::fromStdString(input->title) + QStringLiteral(" Presets.json"),
        QStringLiteral("Title Presets (*.json)"));
    if (path.isEmpty())
        return;
    // Looked up again: the input may have gone while the file dialog was open.
    input = store.inputByKey(inputKey);
    if (!input || !input->gt)
        return;
    // Writes the presets as they are now, after the dialog, not as they were when it opened.
    if (!titles::writePresetFile(path, input->gt->presets))
        showWarning(QStringLiteral("Unable to write ") + path, QStringLiteral("Kavren"));
}

}  // namespace kvn
