// The Source panel of a Video Delay input: what it delays and by how long,
// its recorder, its replay speed and the clip it saves.
#include "app/source_service_hooks.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/inputsettings/source_texts.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/message_boxes.h"

#include <nlohmann/json.hpp>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kvn {

namespace {

constexpr int kDelayDefaultSaveSeconds = 10;

// The recorder settings of the delay's params, an empty object when params
// is none.
const Json& delayParams(const InputState& in)
{
    // Static, so that the returned reference stays valid after the call. In the other case the
    // reference points into the input's own params and must not outlive them.
    static const Json none = Json::object();
    return in.source.params && in.source.params->isObject() ? in.source.params->get() : none;
}

// The limits are those of the Save Seconds spin box. If they differed, the box would clamp the
// value itself and the refresh would find a mismatch every time. A stored 90 reads as 60 and 0 as
// 1; a missing member, text or NaN reads as 10.
int saveSeconds(const Json& params)
{
    const auto it = params.find("delaySaveSeconds");
    if (it == params.end() || !it->is_number())
        return kDelayDefaultSaveSeconds;
    return wholeNumberIn(it->get<double>(), 1, 60, kDelayDefaultSaveSeconds);
}

// The fallback also stands in for a member that is there but is not a string.
QString textParam(const Json& params, const char* name, const char* fallback)
{
    const auto it = params.find(name);
    return QString::fromStdString(it != params.end() && it->is_string() ? it->get<std::string>() : fallback);
}

// The params to write into: replaced by an object when it is none.
Json& editParams(InputState& in)
{
    // Writing a named member into a JSON array or number throws, so callers get an object first.
    // Whatever else params held is dropped by this.
    if (!in.source.params || !in.source.params->isObject())
        in.source.params = JsonValue::emptyObject();
    return in.source.params->editObject();
}

}  // namespace

// Builds the rows, connects them, then registers two refresh functions that bring the stored state
// back into the widgets. User changes leave by three ways: edit() for plain settings, a function
// call to the engine for recording and saving, and the running sources for the replay speed.
void InputSettingsWindow::buildVideoDelaySection(QGroupBox* box)
{
    // The cast is unchecked: the group box has to come with a QVBoxLayout already set.
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    auto* source = new QComboBox(box);
    auto* sourceRow = hbox();
    sourceRow->addWidget(rowLabel(QStringLiteral("Source"), 70));
    sourceRow->addWidget(source);
    sourceRow->addStretch(1);
    layout->addLayout(sourceRow);

    auto* seconds = new SliderBox(QStringLiteral("Seconds"), 1, 60, 1, 0, std::nullopt, QColor(), 90, 200, box);
    layout->addWidget(seconds);

    auto* record = new QCheckBox(QStringLiteral("Record (update the delay; off = replay the stored seconds in a loop)"), box);
    auto* recordRow = hbox();
    recordRow->addWidget(record);
    recordRow->addStretch(1);
    layout->addLayout(recordRow);

    auto* speed = new QComboBox(box);
    // The items follow the table's order, so that the index from delaySpeedIndex is also the index
    // in this combo. The factor travels as item data and is what the handler sends.
    for (const DelaySpeed& item : kDelaySpeeds)
        speed->addItem(QStringLiteral("%1%").arg(item.percent), item.factor);
    auto* saveLength = new QSpinBox(box);
    saveLength->setRange(1, 60);
    saveLength->setSuffix(QStringLiteral(" s"));
    saveLength->setFixedWidth(70);
    auto* location = new QComboBox(box);
    location->addItems({QStringLiteral("List"), QStringLiteral("Folder")});
    auto* save = new QPushButton(QStringLiteral("Save"), box);
    save->setFixedWidth(80);
    auto* saveRow = hbox();
    saveRow->addWidget(rowLabel(QStringLiteral("Speed"), 70));
    saveRow->addWidget(speed);
    saveRow->addSpacing(16);
    saveRow->addWidget(new QLabel(QStringLiteral("Save Seconds"), box));
    saveRow->addWidget(saveLength);
    saveRow->addWidget(new QLabel(QStringLiteral("Save Location"), box));
    saveRow->addWidget(location);
    saveRow->addWidget(save);
    saveRow->addStretch(1);
    layout->addLayout(saveRow);

    // activated fires only when the user picks an entry, so selections made by the refresh do not
    // come back as edits. Empty data stands for the output and is stored as the word "Output"; the
    // refresh turns that word back into empty data.
    connect(source, &QComboBox::activated, this, [this, source](int index) {
        const std::string key = source->itemData(index).toString().toStdString();
        edit([key](InputState& in) { in.source.delaySource = key.empty() ? std::string("Output") : key; });
    });
    seconds->onChange = [this](double value) { edit([value](InputState& in) { in.source.delaySeconds = value; }); };
    // Unlike activated, toggled also fires when code changes the box, so setting it in the refresh
    // with its signals on would send a recording call.
    connect(record, &QCheckBox::toggled, this, [this](bool on) {
        engine_.tryExecute(makeFunctionCall(on ? "VideoDelayStartRecording" : "VideoDelayStopRecording", inputKey));
    });
    // The speed is not written through edit(); it goes to the running source, and the refresh
    // reads it back from the input's rate.
    connect(speed, &QComboBox::activated, this,
            [this, speed](int index) { engine_.sources().setRate(inputKey, speed->itemData(index).toDouble()); });
    // valueChanged fires for setValue as well, which is why the refresh blocks the box's signals
    // before it sets the number.
    connect(saveLength, &QSpinBox::valueChanged, this,
            [this](int value) { edit([value](InputState& in) { editParams(in)["delaySaveSeconds"] = value; }); });
    connect(location, &QComboBox::textActivated, this, [this](const QString& text) {
        edit([text = text.toStdString()](InputState& in) { editParams(in)["delaySaveLocation"] = text; });
    });
    connect(save, &QPushButton::clicked, this, [this] {
        std::string error;
        if (!engine_.tryExecute(makeFunctionCall("SaveVideoDelay", inputKey), &error))
            showWarning(QString::fromStdString(error), QStringLiteral("Kavren"));
    });

    onRefresh([=, this](const InputState& in) {
        const Json& params = delayParams(in);
        const auto recording = params.find("delayRecording");
        // A delay counts as recording unless params says false: a missing member or one that is
        // not a boolean leaves the box ticked. The type test has to come before get<bool>, which
        // throws on other types.
        showChecked(record, recording == params.end() || !recording->is_boolean() || recording->get<bool>());
        const int shownSpeed = delaySpeedIndex(in.rate);
        // While the list is open the index is left alone, or a refresh would move the selection
        // under the user's pointer. A rate of 0.5 selects index 2, the 50% item.
        if (shownSpeed != speed->currentIndex() && !speed->view()->isVisible()) {
            const QSignalBlocker blocker(speed);
            speed->setCurrentIndex(shownSpeed);
        }
        // A number being typed is not overwritten. The blocker keeps a merely shown default of 10
        // from being written into params as if the user had chosen it.
        if (!hasEditFocus(saveLength) && saveLength->value() != saveSeconds(params)) {
            const QSignalBlocker blocker(saveLength);
            saveLength->setValue(saveSeconds(params));
        }
        setComboData(location, textParam(params, "delaySaveLocation", "List"));
        const bool saving = isVideoDelaySaving(inputKey);
        const QString saveText = saving ? QStringLiteral("Saving…") : QStringLiteral("Save");
        // The button's text doubles as the record of the state last shown, so the enabling and the
        // style sheet are touched only when saving starts or ends. Any new state of this button
        // needs a text of its own.
        if (save->text() != saveText) {
            save->setText(saveText);
            save->setEnabled(!saving);
            save->setStyleSheet(saving ? QStringLiteral("background:#8B0000;color:#fff;border-color:#D01818;") : QString());
        }
    });
    onRefresh([=, this](const InputState& in) {
        // The entries are renewed before one is selected, since the selection is made by item data
        // and a newly added input has to be in the list by then.
        fillInputCombo(source, engine_.store().state.inputs, inputKey, QStringLiteral("Output"));
        const std::string delayed = in.source.delaySource.value_or("Output");
        setComboData(source, delayed == "Output" ? QString() : QString::fromStdString(delayed));
        // An input with no stored delay shows 2 seconds.
        seconds->setValue(in.source.delaySeconds.value_or(2));
    });
}

}  // namespace kvn
