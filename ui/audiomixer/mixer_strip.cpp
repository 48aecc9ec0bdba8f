/*
 * Builds and updates one mixer strip for an input, a bus or Master. The constructor reads whether
 * the strip is collapsed, build() then lays out either the full controls or a bare narrow widget,
 * and refresh() copies the store's state into whatever was built. Most user actions leave as
 * function calls through runCall, while exclusive solo and collapsing patch the store or settings
 * directly. Buttons come from the stripControls() table: tableButtons pairs each one with its
 * table index, which both the click handlers and refresh() use to find its row.
 */
#include "ui/audiomixer/mixer_strip.h"

#include "app/audio_plugin_hooks.h"
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/audio_bus_id.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/audiomixer/audio_engine_status.h"
#include "ui/audiomixer/audio_settings_window.h"
#include "ui/audiomixer/mixer_prefs.h"
#include "ui/audiomixer/strip_controls.h"
#include "ui/kit/audio_controls.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn {

namespace {

// The strip colour of a bus or Master without one of its own; collapsedTextColour() compares
// against this exact text.
const QString kGreen = QStringLiteral("#006400");

AudioBusId busOf(Strip::Kind kind, const std::string& name)
{
    if (kind == Strip::Kind::Master)
        return AudioBusId::Master;
    // Only the first character of the name counts, and an empty name reads as bus A rather than
    // indexing into nothing.
    return AudioBusId::busFromLetterOrA(name.empty() ? 'A' : name[0]);
}

const AudioBus* busRecord(const Store& store, Strip::Kind kind, const std::string& name)
{
    return mixerBusRecord(store.state, kind, name);
}

}  // namespace

Strip::Strip(QWidget* parent, Engine& engine, Kind kind, std::string name, double scale)
    : QWidget(parent), engine_(engine), kind_(kind), name_(std::move(name)), scale_(scale)
{
    const Store& store = engine_.store();
    if (kind_ == Kind::Input) {
        const InputState* input = store.inputByKey(name_);
        // An input keeps its collapsed state in the show, Master and buses in the mixer
        // preferences. The value is read once here, so a strip keeps its form until it is built
        // anew. An input that cannot be found starts expanded.
        collapsed_ = input && input->audio.stripCollapsed;
    } else {
        collapsed_ = stripCollapsedPref(store.settings, name_);
    }
}

Strip::~Strip() = default;

int Strip::u(double x) const
{
    // Sizes are given for scale 1 and rounded one by one, so a sum of scaled parts can differ from
    // the scaled sum.
    return scaled(x, scale_);
}

QString Strip::displayName() const
{
    const Store& store = engine_.store();
    switch (kind_) {
    case Kind::Master:
        return QStringLiteral("Master");
    case Kind::Input: {
        const InputState* input = store.inputByKey(name_);
        // An input that is no longer in the store gives an empty name.
        return input ? QString::fromStdString(input->title) : QString();
    }
    case Kind::Bus: {
        const std::string& busName = busRecord(store, kind_, name_)->name;
        QString text = QString::fromStdString(name_);
        // Bus B named "Stream" reads "B Stream"; without a name just "B".
        if (!busName.empty())
            text += QLatin1Char(' ') + QString::fromStdString(busName);
        return text;
    }
    }
    return {};
}

QString Strip::colour() const
{
    if (kind_ == Kind::Input)
        return QStringLiteral("#000000");
    const std::string& colour = busRecord(engine_.store(), kind_, name_)->colour;
    return colour.empty() ? kGreen : QString::fromStdString(colour);
}

QColor Strip::collapsedTextColour() const
{
    if (kind_ == Kind::Input)
        return QColor(QStringLiteral("#D1D1D1"));
    const QString stripColour = colour();
    // The collapsed strip is painted on black, where the default dark green would hardly show, so
    // it gets a fixed light green; other colours are brightened by half.
    if (stripColour == kGreen)
        return QColor(QStringLiteral("#5FD35F"));
    return QColor(stripColour).lighter(150);
}

StereoLevel Strip::levels() const
{
    AudioMix& mix = engine_.audioMix();
    // Inputs are looked up by key, Master and buses by bus id. The meter calls this through the
    // callback given to it in buildExpanded().
    if (kind_ == Kind::Input)
        return mix.inputLevel(name_);
    return mix.busLevels(busOf(kind_, name_));
}

Btn* Strip::makeButton(const QString& icon, const QString& toolTip, QWidget* parent, const QString& text)
{
    auto* button = new Btn(text, toolTip, parent);
    if (!icon.isEmpty()) {
        button->setIcon(makeIcon(icon, QColor(QStringLiteral("#D8DADD")), u(13)));
        button->setIconSize(QSize(u(13), u(13)));
    }
    int width = u(20);
    // A text of two or more characters is measured in the same bold font and size that
    // sizeButton() sets, and widens the button where needed; one character or an icon keeps the
    // square size.
    if (text.size() > 1) {
        QFont font = button->font();
        font.setPixelSize(u(11));
        font.setBold(true);
        width = std::max(width, QFontMetrics(font).horizontalAdvance(text) + u(8));
    }
    sizeButton(button, width, u(20), u(11));
    return button;
}

void Strip::sizeButton(Btn* button, int width, int height, int fontPx)
{
    // The style sheet repeats the size because its own minimum and maximum could otherwise work
    // against the fixed size. A 20 pixel button gets 18 in the sheet.
    button->setFixedSize(width, height);
    button->setStyleSheet(QStringLiteral("QPushButton{padding:0px;font-weight:700;font-size:%1px;min-height:%2px;"
                                         "max-height:%2px;min-width:%3px;max-width:%3px;}")
                              .arg(fontPx)
                              .arg(height - 2)
                              .arg(width - 2));
}

void Strip::build()
{
    if (collapsed_)
        buildCollapsed();
    else
        buildExpanded();
}

void Strip::buildCollapsed()
{
    // No child widgets are made here: paintEvent() draws the text, and refresh() has to return
    // before it reaches the controls of an expanded strip.
    setFixedSize(u(16), u(168));
    setToolTip(displayName() + QStringLiteral("\nRight-click to restore"));
}

void Strip::buildExpanded()
{
    const int bar = std::max(3, u(5));
    // The width is fixed from its parts: at scale 1 bar is 5, so 2 * (5 + 40 + 3) + 1 + 6 + 3 =
    // 106 pixels; at 1.35 it comes to 143.
    setFixedSize(2 * (bar + 2 * u(20) + u(3)) + u(1) + 3 * u(2) + 3, u(168));
    // A QWidget subclass paints its style sheet background only with this attribute set. In the
    // selector below, Qt writes the namespace separator as two hyphens.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("kvn--Strip{background:#0A0F14;}"));
    const QString fontRule = QStringLiteral("font-size:%1px;").arg(u(11));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    header = new QWidget(this);
    header->setFixedHeight(u(16));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    if (kind_ == Kind::Input) {
        numberLabel = new QLabel(header);
        numberLabel->setFixedWidth(u(16));
        numberLabel->setAlignment(Qt::AlignCenter);
        numberLabel->setStyleSheet(QStringLiteral("background:#181818;color:#D1D1D1;") + fontRule);
        headerRow->addWidget(numberLabel);
    }
    nameLabel = new QLabel(header);
    nameLabel->setAlignment(Qt::AlignCenter);
    nameLabel->setStyleSheet(kind_ == Kind::Input
                                 ? QStringLiteral("background:#000000;color:#D1D1D1;") + fontRule
                                 : QStringLiteral("background:%1;color:#FFFFFF;font-weight:600;").arg(colour()) +
                                       fontRule);
    nameLabel->setToolTip(QStringLiteral("Right-click to collapse"));
    headerRow->addWidget(nameLabel, 1);
    outer->addWidget(header);

    pluginNotice = new QLabel(this);
    pluginNotice->setObjectName(QStringLiteral("pluginNotice"));
    pluginNotice->setWordWrap(true);
    pluginNotice->setTextFormat(Qt::PlainText);  // plug-in names are the plug-ins' own
    pluginNotice->setAlignment(Qt::AlignCenter);
    pluginNotice->setStyleSheet(
        QStringLiteral("background:#4A0F0F;color:#FFB0B0;font-size:%1px;padding:1px;").arg(u(9)));
    // Hidden until refresh() finds a notice, so an untroubled strip gives it no height.
    pluginNotice->hide();
    outer->addWidget(pluginNotice);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(u(3), u(3), u(3), u(3));
    column->setSpacing(u(3));
    body->addLayout(column, 1);

    if (kind_ == Kind::Input) {
        auto* balanceRow = new QHBoxLayout;
        balanceRow->setContentsMargins(0, 0, 0, 0);
        balanceRow->setSpacing(0);
        // Skips the width of a button and the gap beside it, so that the balance control sits
        // above the fader and not above the button column.
        balanceRow->addSpacing(u(2) + u(20));
        balance = new HBalance(this);
        balanceRow->addWidget(balance, 1);
        column->addLayout(balanceRow);
        connect(balance, &HBalance::valueChanged, this, [this](double v) {
            runCall("SetBalance", name_, QString::number(v, 'f', 2).toStdString());
        });
    } else {
        auto* gap = new QWidget(this);
        gap->setFixedHeight(12);
        gap->setStyleSheet(QStringLiteral("background:transparent;"));
        column->addWidget(gap);
    }

    auto* faderRow = new QHBoxLayout;
    faderRow->setSpacing(u(2));
    // This has to run before buildBusRow(), which connects the clicks of all buttons gathered in
    // tableButtons, those of this column included.
    faderRow->addWidget(buildButtonColumn(this));
    fader = new VFader(this);
    faderRow->addWidget(fader, 1);
    column->addLayout(faderRow, 1);
    connect(fader, &VFader::valueChanged, this, [this](double v) {
        // One decimal is sent. An input is named in the call's input argument, whereas a bus is
        // part of the function name: bus B calls SetBusBVolume.
        const std::string value = QString::number(v, 'f', 1).toStdString();
        switch (kind_) {
        case Kind::Input: runCall("SetVolume", name_, value); break;
        case Kind::Master: runCall("SetMasterVolume", {}, value); break;
        case Kind::Bus: runCall("SetBus" + name_ + "Volume", {}, value); break;
        }
    });

    busRow = new QWidget(this);
    busRow->setObjectName(QStringLiteral("busRow"));
    busRow->setStyleSheet(QStringLiteral("#busRow{background:transparent;}"));
    // Chosen at build time: at scale 1 the row is 30 pixels high for two rows of bus buttons and
    // 20 for one.
    busRow->setFixedHeight(twoRowBusButtons(engine_.store().settings) ? 2 * u(14) + u(2) : u(20));
    column->addWidget(busRow);
    buildBusRow();

    // The meter pulls its levels through this callback. It captures the strip, which is the
    // meter's parent and so outlives it.
    meter = new Meter([this] { return levels(); }, this);
    meter->barWidth = bar;
    meter->setFixedWidth(2 * bar + 3);
    // Painted whole, so a frame's repaint leaves the strip's styled background alone.
    meter->surround = QColor(QStringLiteral("#0A0F14"));
    meter->setAttribute(Qt::WA_OpaquePaintEvent);
    meter->altColours = [this] {
        if (kind_ == Kind::Input) {
            // Looked up afresh on each call, since the input may have been removed since the strip
            // was built; a missing one counts as not muted.
            const InputState* input = engine_.store().inputByKey(name_);
            return input && input->audio.muted;
        }
        return busRecord(engine_.store(), kind_, name_)->muted;
    };
    body->addWidget(meter);
    // With the meter as context object the connection ends when the meter is destroyed. A hidden
    // meter asks for no repaints.
    connect(&engine_, &Engine::frameRendered, meter, [this] {
        if (meter->isVisible())
            meter->update();
    });
}

QWidget* Strip::buildButtonColumn(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* buttons = new QVBoxLayout(holder);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(u(3));
    const std::span<const StripControl> controls = stripControls();
    for (std::size_t row = 0; row < controls.size(); ++row) {
        const StripControl& control = controls[row];
        // The table holds the controls of all strip kinds and places; this column takes its own in
        // table order.
        if (control.kind != kind_ || control.place != StripPlace::Column)
            continue;
        // A spacer takes the room of one button to keep the rows below it in position, and gets no
        // entry in tableButtons.
        if (control.action == StripAction::Spacer) {
            auto* gap = new QWidget(holder);
            gap->setFixedSize(u(20), u(20));
            gap->setStyleSheet(QStringLiteral("background:transparent;"));
            buttons->addWidget(gap);
            continue;
        }
        Btn* button = makeButton(QString::fromLatin1(control.icon ? control.icon : ""),
                                 QString::fromUtf8(control.toolTip), holder,
                                 QString::fromLatin1(control.text ? control.text : ""));
        buttons->addWidget(button);
        // The index into the whole table is stored, not the position in this column, because later
        // lookups go straight to controls[index].
        tableButtons.emplace_back(int(row), button);
    }
    buttons->addStretch(1);
    return holder;
}

void Strip::buildBusRow()
{
    const std::span<const StripControl> controls = stripControls();
    // Stays null for an input, which ends the loop below before its first pass: an input's bus row
    // gets no table buttons here.
    QHBoxLayout* row = nullptr;
    if (kind_ != Kind::Input) {
        row = new QHBoxLayout(busRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(u(2));
    }
    for (std::size_t index = 0; index < controls.size() && row; ++index) {
        const StripControl& control = controls[index];
        if (control.kind != kind_ || control.place != StripPlace::BusRow)
            continue;
        Btn* button = makeButton(QString::fromLatin1(control.icon ? control.icon : ""),
                                 QString::fromUtf8(control.toolTip), busRow,
                                 QString::fromLatin1(control.text ? control.text : ""));
        row->addWidget(button, 0, Qt::AlignTop);
        tableButtons.emplace_back(int(index), button);
    }
    if (kind_ == Kind::Master) {
        headphonesLevel = new Knob(busRow);
        headphonesLevel->setFixedSize(u(20), u(20));
        headphonesLevel->setToolTip(QStringLiteral("Headphones level"));
        row->addWidget(headphonesLevel, 1, Qt::AlignTop | Qt::AlignHCenter);
        connect(headphonesLevel, &Knob::valueChanged, this, [this](double v) {
            runCall("SetHeadphonesVolume", {}, QString::number(v, 'f', 1).toStdString());
        });
    } else if (kind_ == Kind::Bus) {
        // The stretch takes up the spare width, so a bus's buttons stay at the left.
        row->addStretch(1);
    }

    // Every table button's click (and right click) in one place.
    for (const auto& [index, button] : tableButtons) {
        // The click handlers keep this reference, so the table behind stripControls() must outlive
        // the strip.
        const StripControl& control = controls[std::size_t(index)];
        // The target goes to one of two arguments. For BusLetter on bus B the call gets an empty
        // input and the value "B"; for other targets the strip's name is the input and the value
        // is empty; for None both are empty.
        const std::string target = control.target == CallTarget::None ? std::string() : name_;
        const bool letter = control.target == CallTarget::BusLetter;
        connect(button, &QPushButton::clicked, this, [this, &control, target, letter] {
            switch (control.action) {
            case StripAction::Call:
                runCall(control.function, letter ? std::string() : target, letter ? target : std::string());
                break;
            case StripAction::AudioSettings:
                // The settings window is opened by strip key: an input's name is its key already,
                // while Master and buses get theirs from the bus id.
                openAudioSettings(engine_, kind_ == Kind::Input ? name_ : busOf(kind_, name_).stripKey());
                break;
            case StripAction::EngineStatus:
                openAudioEngineStatus(engine_);
                break;
            case StripAction::ExclusiveSolo:
                exclusiveSolo(engine_.store(), name_);
                break;
            case StripAction::Spacer:
                break;
            }
        });
        if (control.rightFunction)
            connect(button, &Btn::rightClicked, this,
                    [this, &control, target] { runCall(control.rightFunction, target, {}); });
    }
}

void exclusiveSolo(Store& store, const std::string& key)
{
    const InputState* input = store.inputByKey(key);
    if (!input)
        return;
    // The wanted state is taken before the patch, because the loop below clears this input's solo
    // too. With A and B soloed, a click on A turns both off; with only B soloed, it leaves A alone
    // on.
    const bool solo = !input->audio.solo;
    store.patch(
        [&](ProductionState& show) {
            for (InputState& each : show.inputs)
                each.audio.solo = false;
            // Bus solos are cleared as well, so the chosen input is the only solo left in the
            // show.
            for (const AudioBusId bus : kAudioBuses)
                show.audio.bus(bus).solo = false;
            if (InputState* self = store.inputByKey(key))
                self->audio.solo = solo;
        },
        true);
}

void Strip::runCall(const std::string& function, const std::string& input, const std::string& value) const
{
    // The strip does not change its own controls to match the call; they take their values from
    // the store at the next refresh().
    engine_.tryExecute(makeFunctionCall(function, input, value));
}

QString Strip::pluginNotices() const
{
    const auto& notices = audioPluginHooks().notices;
    // The hook is optional, and without it there are no notices. Otherwise it is asked by strip
    // key, and each text becomes one line.
    if (!notices)
        return {};
    QStringList lines;
    for (const std::string& text : notices(kind_ == Kind::Input ? name_ : busOf(kind_, name_).stripKey()))
        lines << QString::fromStdString(text);
    return lines.join(QLatin1Char('\n'));
}

// Needs build() to have run, since an expanded strip's labels, fader and meter are used without a
// check.
void Strip::refresh()
{
    const QString notices = pluginNotices();
    // A collapsed strip has no label for the notices, so they go into its tool tip; the repaint
    // brings name, number and colour up to date.
    if (collapsed_) {
        setToolTip(displayName() + (notices.isEmpty() ? QString() : QLatin1Char('\n') + notices) +
                   QStringLiteral("\nRight-click to restore"));
        update();
        return;
    }
    // Visibility follows the text and the label starts empty and hidden, so an unchanged text
    // needs nothing done. This spares a new layout on each refresh.
    if (pluginNotice->text() != notices) {
        pluginNotice->setText(notices);
        pluginNotice->setToolTip(notices);
        pluginNotice->setVisible(!notices.isEmpty());
    }
    const Store& store = engine_.store();
    const InputState* input = kind_ == Kind::Input ? store.inputByKey(name_) : nullptr;
    // The input is gone from the store: the controls keep their last state, as there is nothing to
    // show.
    if (kind_ == Kind::Input && !input)
        return;
    refreshHeader();

    const std::span<const StripControl> controls = stripControls();
    for (const auto& [index, button] : tableButtons) {
        const StripControl& control = controls[std::size_t(index)];
        // Buttons that stand for no state, such as those that open a window, are never lit from
        // here.
        if (control.state != StripState::Nothing)
            button->setOn(stripStateOn(store, kind_, name_, control.state));
        // The tip names the listening mode, which can change while the strip exists, so it is set
        // again on each refresh.
        if (control.action == StripAction::ExclusiveSolo && input)
            button->setToolTip((input->audio.soloPfl ? QStringLiteral("Solo (PFL)") : QStringLiteral("Solo (AFL)")) +
                               QStringLiteral(": listen in the headphones. Right-click to solo several inputs"));
        if (control.state == StripState::HeadphonesOn)
            button->setToolTip(store.state.audio.headphonesMuted
                                   ? QStringLiteral("Headphones are off: click to turn them on")
                                   : QStringLiteral("Headphones are on: click to turn them off"));
    }
    if (input) {
        fader->setValue(input->audio.volume);
        // The value is written to the field directly, so the control must be told to repaint; this
        // is done only on a real change.
        if (balance->value != input->audio.balance) {
            balance->value = input->audio.balance;
            balance->update();
        }
        refreshBusButtons();
    } else {
        fader->setValue(busRecord(store, kind_, name_)->volume);
    }
    // The knob exists on the Master strip alone, hence the null test.
    if (headphonesLevel && headphonesLevel->value != store.state.audio.headphonesVolume) {
        headphonesLevel->value = store.state.audio.headphonesVolume;
        headphonesLevel->update();
    }
    fader->wheelEnabled = !store.settings.audio.disableScroll;
}

void Strip::refreshHeader()
{
    const Store& store = engine_.store();
    const QString name = displayName();
    QString tip = name;
    if (const AudioBus* bus = busRecord(store, kind_, name_)) {
        const QString sheet = QStringLiteral("background:%1;color:#FFFFFF;font-weight:600;font-size:%2px;")
                                  .arg(colour())
                                  .arg(u(11));
        // Setting a style sheet makes Qt parse it and restyle the label, so it is set only when
        // the colour or size changed. The same comparison guards the texts below.
        if (nameLabel->styleSheet() != sheet)
            nameLabel->setStyleSheet(sheet);
        // The delay is mentioned only when there is one: 40 ms adds a line "Delay 40 ms" to the
        // tip.
        if (bus->delayMs > 0)
            tip += QStringLiteral("\nDelay %1 ms (Audio Settings ▸ General)").arg(bus->delayMs, 0, 'f', 0);
    } else if (const InputState* input = store.inputByKey(name_)) {
        const QString number = QString::number(input->number);
        if (numberLabel->text() != number)
            numberLabel->setText(number);
    }
    tip += QStringLiteral("\nRight-click to collapse");
    // The name is cut with an ellipsis to the label's width less 4 pixels: 80 wide leaves 76. A
    // label narrower than 11 has no usable width and u(78) is assumed. The tool tip keeps the full
    // name.
    const int width = nameLabel->width() < 11 ? u(78) : nameLabel->width() - 4;
    const QString text = nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, width);
    if (nameLabel->text() != text)
        nameLabel->setText(text);
    if (nameLabel->toolTip() != tip)
        nameLabel->setToolTip(tip);
}

void Strip::toggleCollapsed()
{
    Store& store = engine_.store();
    if (kind_ == Kind::Input) {
        // Checked before the patch so that a strip whose input is gone does not announce an empty
        // change.
        if (!store.inputByKey(name_))
            return;
        store.patch(
            [&](ProductionState&) {
                if (InputState* input = store.inputByKey(name_))
                    input->audio.stripCollapsed = !input->audio.stripCollapsed;
            },
            true);
        return;
    }
    const Json prefs = mixerPrefs(store.settings);
    // setMixerPref() replaces the whole "collapsed" value, so the existing object is copied first
    // to keep the other strips' entries. Anything that is not an object is started over.
    Json collapsed = Json::object();
    if (const auto found = prefs.find("collapsed"); found != prefs.end() && found->is_object())
        collapsed = *found;
    // The new state is the opposite of how this strip was built; collapsed_ itself is left as it
    // is.
    collapsed[name_] = !collapsed_;
    setMixerPref(store, "collapsed", collapsed);
}

void Strip::mousePressEvent(QMouseEvent* event)
{
    // The header is a direct child, so its geometry and the event position share the strip's
    // coordinates. A collapsed strip has no header and reacts over its whole area.
    const bool inHeader = header && header->geometry().contains(event->position().toPoint());
    if (event->button() == Qt::RightButton && (collapsed_ || inHeader)) {
        // The event is dealt with before the toggle and no member is used after it, because the
        // change may lead to this strip being replaced.
        event->accept();
        // The panel rebuilds this strip from the changed state.
        toggleCollapsed();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Strip::contextMenuEvent(QContextMenuEvent* event)
{
    // The right press already toggled the strip; accepting the event keeps it from travelling on
    // to a parent that might open a menu.
    event->accept();
}

void Strip::paintEvent(QPaintEvent* event)
{
    if (!collapsed_) {
        // The styled-background attribute has the sheet's background painted already.
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const InputState* input = kind_ == Kind::Input ? engine_.store().inputByKey(name_) : nullptr;
    QString top;
    QString vertical;
    switch (kind_) {
    case Kind::Input:
        // A missing input is drawn as number 0 with no name.
        top = QString::number(input ? input->number : 0);
        vertical = displayName();
        break;
    case Kind::Master:
        vertical = displayName();
        break;
    case Kind::Bus:
        // The letter stands upright at the top and only the bus's own name runs up the strip.
        // Master has no top text, which leaves its name more room.
        top = QString::fromStdString(name_);
        vertical = QString::fromStdString(busRecord(engine_.store(), kind_, name_)->name);
        break;
    }
    QFont font = this->font();
    font.setPixelSize(u(11));
    painter.setPen(collapsedTextColour());
    int above = u(4);
    if (!top.isEmpty()) {
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        // Shrinks the number a pixel at a time until it fits the narrow strip, stopping at 7
        // pixels even if it is still too wide.
        while (bold.pixelSize() >= 8 && QFontMetrics(bold).horizontalAdvance(top) > width() - 2)
            bold.setPixelSize(bold.pixelSize() - 1);
        painter.setFont(bold);
        painter.drawText(QRect(0, u(2), width(), u(14)), Qt::AlignCenter, top);
        above = u(20);
    }
    if (vertical.isEmpty())
        return;
    painter.setFont(font);
    // The height left for the turned text: at scale 1, 168 - 6 - 20 = 142 pixels below a top text,
    // or 158 without one.
    const int room = height() - u(6) - above;
    const QString text = QFontMetrics(font).elidedText(vertical, Qt::ElideRight, std::max(0, room));
    // Moves the origin to the foot of the strip and turns it, so the text reads upwards. The
    // baseline lies right of the middle to centre the letters: 11 / 2.5 + 8 = 12.4 for a 16 pixel
    // strip.
    painter.translate(font.pixelSize() / 2.5 + width() * 0.5, height() - u(6));
    painter.rotate(-90);
    painter.drawText(QPointF(0, 0), text);
}

}  // namespace kvn
