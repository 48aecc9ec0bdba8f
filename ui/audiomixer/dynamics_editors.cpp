/*
 * Builds the compressor and gate editors, which share one design: a knob table, a vector of knobs
 * in table order, and a change() that reads the stored record, applies one edit and writes it
 * back. While the widgets are filled from the record, loading_ is set and edits are dropped, so
 * opening an editor stores nothing. The compressor editor also passes its settings to the graph.
 * The gate editor instead polls the meters with a timer to colour its indicator.
 */
#include "ui/audiomixer/dynamics_editors.h"

#include "audio/strip_meters.h"
#include "ui/audiomixer/compressor_graph.h"
#include "ui/audiomixer/param_knob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

// The row order fixes the knob order on screen and the index into knobs_. Labels are also lookup
// keys: renaming "Ratio" or "Gain" here means changing the knob() calls below. Logarithmic rows
// need a minimum above 0, which is why Lookahead, starting at 0, is linear.
const std::vector<KnobRow<CompressorSettings>> kCompressorKnobs = {
    {"Threshold", &CompressorSettings::threshold, -60, 0, -10, 1, false, "dB"},
    {"Ratio", &CompressorSettings::ratio, 1, 100, 4, 1, true, ""},
    {"Knee", &CompressorSettings::knee, 0, 24, 6, 1, false, "dB"},
    {"Attack", &CompressorSettings::attack, 0.05, 250, 10, 2, true, "ms"},
    {"Release", &CompressorSettings::release, 5, 2500, 100, 0, true, "ms"},
    {"Range", &CompressorSettings::range, 0, 60, 60, 1, false, "dB"},
    {"Lookahead", &CompressorSettings::lookahead, 0, 20, 0, 1, false, "ms"},
    {"Gain", &CompressorSettings::makeup, -12, 36, 0, 1, false, "dB"},
    {"Dry/Wet", &CompressorSettings::mix, 0, 100, 100, 0, false, "%"},
};

// The same rules hold here: Attack and Release start above 0 and can be logarithmic, while Hold
// starts at 0 and is linear. Range is a positive number of dB.
const std::vector<KnobRow<GateSettings>> kGateKnobs = {
    {"Threshold", &GateSettings::threshold, -100, 0, -100, 1, false, "dB"},
    {"Range", &GateSettings::range, 0, 100, 80, 0, false, "dB"},
    {"Attack", &GateSettings::attack, 0.05, 100, 1, 2, true, "ms"},
    {"Hold", &GateSettings::hold, 0, 1000, 50, 0, false, "ms"},
    {"Release", &GateSettings::release, 5, 2500, 150, 0, true, "ms"},
};

namespace {

constexpr const char* kCompressorStyles[] = {"Clean", "Classic", "Opto", "Vocal", "Bus", "Punch"};

// Leaves row.field unused; the caller connects the knob to its field. The knob has no parent until
// a layout adopts it.
template <typename Settings>
ParamKnob* makeKnob(const KnobRow<Settings>& row)
{
    return new ParamKnob(QString::fromLatin1(row.label), row.minimum, row.maximum, row.defaultValue,
                         QString::fromLatin1(row.unit), row.decimals, row.logarithmic);
}

// Works only while knobs[i] belongs to rows[i], so it can be called once the constructor's knob
// loop has finished. The match is exact and case-sensitive, and an unknown label gives null. rows
// is auto because the two tables have different types.
ParamKnob* knobByLabel(const std::vector<ParamKnob*>& knobs, const auto& rows, const QString& label)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (label == QLatin1String(rows[i].label))
            return knobs[i];
    return nullptr;
}

}  // namespace

QString compressorRatioText(double ratio)
{
    // This test comes first so that 99.5 and above never print as "100:1"; 99.4 still prints as
    // "99:1".
    if (ratio >= 99.5)
        return QStringLiteral("∞:1");
    return QStringLiteral("%1:1").arg(ratio, 0, 'f', ratio < 10 ? 1 : 0);
}

CompressorEditor::CompressorEditor(Getter getter, Setter setter, std::shared_ptr<StripMeters> meters, QWidget* parent)
    : QWidget(parent),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      graph_(new CompressorGraph),
      enable_(new QCheckBox(QStringLiteral("Enable Compressor"))),
      autoGain_(new QCheckBox(QStringLiteral("Auto Gain"))),
      style_(new QComboBox)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addWidget(enable_);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Style")));
    // Filled while no handler is connected, since the first addItem() changes the current text.
    for (const char* style : kCompressorStyles)
        style_->addItem(QString::fromLatin1(style));
    top->addWidget(style_);
    top->addWidget(autoGain_);
    layout->addLayout(top);
    layout->addWidget(graph_, 1);
    auto* strip = new QWidget;
    strip->setStyleSheet(QStringLiteral("background:#14181D;"));
    auto* knobRow = new QHBoxLayout(strip);
    knobRow->setContentsMargins(8, 4, 8, 4);
    knobRow->setSpacing(4);
    for (const auto& row : kCompressorKnobs) {
        ParamKnob* knob = makeKnob(row);
        knobRow->addWidget(knob);
        knobs_.push_back(knob);
        connect(knob, &ParamKnob::valueChanged, this,
                [this, field = row.field](double v) { change([&](CompressorSettings& s) { s.*field = v; }); });
    }
    knobRow->addStretch(1);
    layout->addWidget(strip);
    // Has to follow the loop, because knob() searches knobs_.
    this->knob(QStringLiteral("Ratio"))->setFormatter(compressorRatioText);

    connect(enable_, &QCheckBox::toggled, this, [this](bool on) {
        change([this, on](CompressorSettings& s) {
            s.enabled = on;
            if (on && !(s.ratio > 1)) {
                s.ratio = 4;
                // Moves the knob to match the record. If this makes the knob report a change, the
                // nested change() finishes first, and the outer one then stores its own copy,
                // which holds both the switch and the ratio.
                this->knob(QStringLiteral("Ratio"))->setValue(4);
            }
        });
    });
    connect(style_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { change([&](CompressorSettings& s) { s.style = text.toStdString(); }); });
    connect(autoGain_, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_)
            return;
        // With Auto Gain on, the manual Gain knob is locked but its stored value stays.
        this->knob(QStringLiteral("Gain"))->setEnabled(!on);
        change([on](CompressorSettings& s) { s.autoMakeup = on; });
    });
    load(meters);
}

CompressorEditor::~CompressorEditor() = default;

ParamKnob* CompressorEditor::knob(const QString& label) const
{
    return knobByLabel(knobs_, kCompressorKnobs, label);
}

void CompressorEditor::change(const std::function<void(CompressorSettings&)>& apply)
{
    if (loading_)
        return;
    // Read anew for each edit rather than cached, so an edit replaces only the fields it touches.
    CompressorSettings settings = getter_();
    apply(settings);
    graph_->setSettings(settings);
    graph_->update();
    setter_(settings);
}

void CompressorEditor::load(const std::shared_ptr<StripMeters>& meters)
{
    // Qt sends toggled and currentTextChanged for changes made from code too, so the flag must be
    // set before the first widget is touched and cleared after the last.
    loading_ = true;
    const CompressorSettings settings = getter_();
    enable_->setChecked(settings.enabled);
    autoGain_->setChecked(settings.autoMakeup);
    if (const int style = style_->findText(QString::fromStdString(settings.style)); style >= 0)
        style_->setCurrentIndex(style);
    for (std::size_t i = 0; i < kCompressorKnobs.size(); ++i) {
        const double value = settings.*kCompressorKnobs[i].field;
        // A stored ratio below 1 is shown as 1, the knob's minimum; the record itself is not
        // corrected here.
        knobs_[i]->setValue(kCompressorKnobs[i].field == &CompressorSettings::ratio ? std::max(value, 1.0) : value);
    }
    knob(QStringLiteral("Gain"))->setEnabled(!settings.autoMakeup);
    graph_->setSettings(settings);
    graph_->setMeters(meters);
    graph_->update();
    loading_ = false;
}

// Fills its widgets at the end of construction, as the compressor editor does, and then starts the
// indicator timer. Without meters the indicator keeps the colour it gets here.
GateEditor::GateEditor(Getter getter, Setter setter, std::shared_ptr<StripMeters> meters, QWidget* parent)
    : QWidget(parent),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      meters_(std::move(meters)),
      enable_(new QCheckBox(QStringLiteral("Enable Noise Gate"))),
      indicator_(new QWidget)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(enable_);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Gate")));
    indicator_->setObjectName(QStringLiteral("gateIndicator"));
    // The 7 pixel radius in the style sheet is half this size, which makes the square a circle;
    // change them together, here and in refreshIndicator().
    indicator_->setFixedSize(14, 14);
    indicator_->setAttribute(Qt::WA_StyledBackground);
    indicator_->setStyleSheet(QStringLiteral("background:%1;border-radius:7px;").arg(indicatorColour({}, 1)));
    top->addWidget(indicator_);
    layout->addLayout(top);
    auto* knobRow = new QHBoxLayout;
    for (const auto& row : kGateKnobs) {
        ParamKnob* knob = makeKnob(row);
        knobRow->addWidget(knob);
        knobs_.push_back(knob);
        connect(knob, &ParamKnob::valueChanged, this,
                [this, field = row.field](double v) { change([&](GateSettings& s) { s.*field = v; }); });
    }
    knobRow->addStretch(1);
    layout->addLayout(knobRow);
    layout->addStretch(1);
    connect(enable_, &QCheckBox::toggled, this,
            [this](bool on) { change([on](GateSettings& s) { s.enabled = on; }); });

    // The handlers are already connected, so without the flag each value set below could be
    // written straight back.
    loading_ = true;
    const GateSettings settings = getter_();
    enable_->setChecked(settings.enabled);
    for (std::size_t i = 0; i < kGateKnobs.size(); ++i)
        knobs_[i]->setValue(settings.*kGateKnobs[i].field);
    loading_ = false;

    auto* timer = new QTimer(this);
    timer->setInterval(50);
    // Polls 20 times a second, and only while the editor is on screen.
    connect(timer, &QTimer::timeout, this, [this] {
        if (isVisible() && meters_)
            refreshIndicator();
    });
    timer->start();
}

GateEditor::~GateEditor() = default;

ParamKnob* GateEditor::knob(const QString& label) const
{
    return knobByLabel(knobs_, kGateKnobs, label);
}

// A disabled gate is grey whatever the gain. Otherwise a gain above 0.5 counts as open: 0.6 is
// green, while exactly 0.5 is red.
QString GateEditor::indicatorColour(const GateSettings& gate, float gain)
{
    if (!gate.enabled)
        return QStringLiteral("#3A4048");
    return gain > 0.5f ? QStringLiteral("#2ECC40") : QStringLiteral("#C0392B");
}

void GateEditor::refreshIndicator()
{
    if (!meters_)
        return;
    // The settings are read again on each call, so a gate switched on or off elsewhere changes
    // colour at the next tick.
    const QString sheet = QStringLiteral("background:%1;border-radius:7px;")
                              .arg(indicatorColour(getter_(), meters_->gateGain.load(std::memory_order_relaxed)));
    // Setting a style sheet makes Qt restyle the widget even when the text is the same, so it is
    // done only when the colour changes.
    if (indicator_->styleSheet() != sheet)
        indicator_->setStyleSheet(sheet);
}

// Unlike the compressor's version there is no graph to update; the indicator follows at its next
// tick.
void GateEditor::change(const std::function<void(GateSettings&)>& apply)
{
    if (loading_)
        return;
    GateSettings settings = getter_();
    apply(settings);
    setter_(settings);
}

}  // namespace kvn
