/*
 * Builds the compressor page and turns its widget edits into read-modify-write steps on the stored
 * record. The knobs come from kCompressorKnobs, and knobs_ keeps the same order, so one index
 * serves both. A widget signal goes through change(), which reads the record, applies the edit,
 * redraws the graph and stores the result. load() moves the widgets from code, and loading_ makes
 * the handlers drop the signals this causes. It has to run after the knobs exist.
 */
#include "ui/audiomixer/compressor_editor.h"

#include "audio/strip_meters.h"
#include "ui/audiomixer/compressor_graph.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

// label, field, minimum, maximum, default, decimals, logarithmic, unit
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

namespace {

// These texts are both shown and stored in the style field, so after a rename, records holding the
// old text no longer match.
constexpr const char* kCompressorStyles[] = {"Clean", "Classic", "Opto", "Vocal", "Bus", "Punch"};

}  // namespace

// From 99.5 on, rounding to a whole number would give 100, the top of the knob. 9.96 is still
// below 10, so it keeps its decimal and reads "10.0:1".
QString compressorRatioText(double ratio)
{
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
    // Adding the first entry selects it, so the list is filled before currentTextChanged is
    // connected; otherwise construction would store that entry as the style.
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
        ParamKnob* knob = new ParamKnob(row);
        knobRow->addWidget(knob);
        knobs_.push_back(knob);
        // The member pointer is copied into the handler, so one lambda serves all rows. Capturing
        // v by reference works because change() calls the edit before it returns.
        connect(knob, &ParamKnob::valueChanged, this,
                [this, field = row.field](double v) { change([&](CompressorSettings& s) { s.*field = v; }); });
    }
    knobRow->addStretch(1);
    layout->addWidget(strip);
    this->knob(QStringLiteral("Ratio"))->setFormatter(compressorRatioText);

    connect(enable_, &QCheckBox::toggled, this, [this](bool on) {
        change([this, on](CompressorSettings& s) {
            s.enabled = on;
            // The negated comparison catches NaN as well as ratios of 1 or less. At 1:1 the
            // compressor would be on but reduce nothing.
            if (on && !(s.ratio > 1)) {
                s.ratio = 4;
                this->knob(QStringLiteral("Ratio"))->setValue(4);
            }
        });
    });
    connect(style_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { change([&](CompressorSettings& s) { s.style = text.toStdString(); }); });
    connect(autoGain_, &QCheckBox::toggled, this, [this](bool on) {
        // Tested here as well as in change(), because the Gain knob is touched first.
        if (loading_)
            return;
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
    CompressorSettings settings = getter_();
    apply(settings);
    // The graph gets the local copy, so the picture does not depend on what the setter does with
    // the record.
    graph_->setSettings(settings);
    graph_->update();
    setter_(settings);
}

void CompressorEditor::load(const std::shared_ptr<StripMeters>& meters)
{
    loading_ = true;
    const CompressorSettings settings = getter_();
    enable_->setChecked(settings.enabled);
    autoGain_->setChecked(settings.autoMakeup);
    // A stored style that is not in the list leaves the combo on its first entry, and the record
    // keeps its own text.
    if (const int style = style_->findText(QString::fromStdString(settings.style)); style >= 0)
        style_->setCurrentIndex(style);
    for (std::size_t i = 0; i < kCompressorKnobs.size(); ++i) {
        const double value = settings.*kCompressorKnobs[i].field;
        knobs_[i]->setValue(kCompressorKnobs[i].field == &CompressorSettings::ratio ? std::max(value, 1.0) : value);
    }
    // Set directly, because the Auto Gain handler returns early while loading_ is set.
    knob(QStringLiteral("Gain"))->setEnabled(!settings.autoMakeup);
    graph_->setSettings(settings);
    graph_->setMeters(meters);
    graph_->update();
    loading_ = false;
}

}  // namespace kvn
