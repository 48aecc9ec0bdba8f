/*
 * Connects the controls around the graph to the settings the graph holds. A control's change
 * copies those settings, alters the copy, hands it back with setSettings, repaints and then calls
 * the setter; a change made in the graph arrives through its changed signal and goes to the setter
 * from there. Since setSettings emits nothing, neither path sets off the other. The panel is
 * filled by refreshBand, which reads the graph's settings and selection, so both have to be up to
 * date before it runs.
 */
#include "ui/audiomixer/eq_editor.h"

#include "audio/strip_meters.h"
#include "ui/audiomixer/eq_bands.h"
#include "ui/audiomixer/eq_graph.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn {

namespace {

QDoubleSpinBox* spinBox(double minimum, double maximum, int decimals, double step, const QString& suffix)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(minimum, maximum);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#8A939C;"));
    return label;
}

// The entry whose data equals `data`, else the first.
void selectData(QComboBox* combo, const QVariant& data)
{
    combo->setCurrentIndex(std::max(0, combo->findData(data)));
}

}  // namespace

EqEditor::EqEditor(Getter getter, Setter setter, std::shared_ptr<StripMeters> meters, QWidget* parent)
    : QWidget(parent),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      graph_(new EqGraph),
      enable_(new QCheckBox(QStringLiteral("Enable EQ"))),
      shape_(new QComboBox),
      slope_(new QComboBox),
      freq_(spinBox(20, 20000, 0, 1, QStringLiteral(" Hz"))),
      gain_(spinBox(-30, 30, 1, 0.5, QStringLiteral(" dB"))),
      q_(spinBox(0.025, 40, 2, 0.05, QString())),
      output_(spinBox(-24, 24, 2, 0.5, QStringLiteral(" dB"))),
      on_(new QCheckBox(QStringLiteral("On"))),
      delete_(new QPushButton(QStringLiteral("Delete"))),
      reset_(new QPushButton(QStringLiteral("Reset"))),
      bandLabel_(new QLabel(QStringLiteral("No band selected")))
{
    // The step now follows the value instead of the fixed 1 given above: at 1100 Hz one arrow
    // click moves by 100 Hz.
    freq_->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    // Named for scripts and tests.
    const std::pair<QWidget*, const char*> names[] = {{shape_, "eqShape"}, {slope_, "eqSlope"},  {freq_, "eqFrequency"},
                                                      {gain_, "eqGain"},   {q_, "eqQ"},          {output_, "eqOutput"},
                                                      {on_, "eqBandOn"},   {enable_, "eqEnable"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));
    // The item data carries the settings name and the text only the shown one; the shape handler
    // and refreshBand both go by the data.
    for (const EqTypeRow& row : kEqTypes)
        shape_->addItem(QString::fromLatin1(row.shown), QString::fromLatin1(row.name));
    for (const int slope : kEqSlopes)
        slope_->addItem(QStringLiteral("%1 dB/oct").arg(slope), slope);
    for (QWidget* w : std::initializer_list<QWidget*>{shape_, slope_, freq_, gain_, q_})
        w->setMinimumWidth(90);
    bandLabel_->setTextFormat(Qt::RichText);  // the band's mark in its colour
    bandLabel_->setMinimumWidth(100);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addWidget(enable_);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Output")));
    top->addWidget(output_);
    top->addWidget(reset_);
    layout->addLayout(top);
    layout->addWidget(graph_, 1);
    auto* panel = new QWidget;
    panel->setStyleSheet(QStringLiteral("background:#14181D;"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->addWidget(bandLabel_, 0, 0, 2, 1);
    const std::pair<const char*, QWidget*> columns[] = {
        {"Shape", shape_}, {"Frequency", freq_}, {"Gain", gain_}, {"Q", q_}, {"Slope", slope_}};
    // The five pairs fill columns 1 to 5. On and Delete below have fixed columns 6 and 7, so a
    // further pair here means moving those too.
    int column = 1;
    for (const auto& [title, control] : columns) {
        grid->addWidget(heading(QString::fromLatin1(title)), 0, column);
        grid->addWidget(control, 1, column);
        ++column;
    }
    grid->addWidget(on_, 1, 6);
    grid->addWidget(delete_, 1, 7);
    grid->setColumnStretch(8, 1);
    layout->addWidget(panel);

    connect(enable_, &QCheckBox::toggled, this, [this](bool on) { changeSettings([on](EqSettings& s) { s.enabled = on; }); });
    connect(output_, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { changeSettings([v](EqSettings& s) { s.outputGain = v; }); });
    connect(reset_, &QPushButton::clicked, this, [this] {
        // Starts from the current settings, so Reset keeps the enabled state and drops only the
        // bands and the output gain.
        EqSettings s = graph_->settings();
        s.bands.clear();
        s.outputGain = 0;
        graph_->setSettings(s);
        graph_->update();
        clearSelection();
        if (!loading_)
            setter_(s);
        // The setter already has the zero gain. Without the flag, valueChanged would go through
        // changeSettings and store the settings a second time.
        loading_ = true;
        output_->setValue(0);
        loading_ = false;
    });
    // activated fires only for a choice by the user, so refreshBand can set the current entry
    // without coming back here. The same holds for the slope list.
    connect(shape_, &QComboBox::activated, this, [this](int index) {
        const std::string type = shape_->itemData(index).toString().toStdString();
        changeBand([&type](EqBand& band) { setBandType(band, type); });
    });
    connect(slope_, &QComboBox::activated, this, [this](int index) {
        const int slope = slope_->itemData(index).toInt();
        changeBand([slope](EqBand& band) { band.slope = slope; });
    });
    connect(freq_, &QDoubleSpinBox::valueChanged, this, [this](double v) { changeBand([v](EqBand& b) { b.freq = v; }); });
    connect(gain_, &QDoubleSpinBox::valueChanged, this, [this](double v) { changeBand([v](EqBand& b) { b.gain = v; }); });
    connect(q_, &QDoubleSpinBox::valueChanged, this, [this](double v) { changeBand([v](EqBand& b) { b.q = v; }); });
    connect(on_, &QCheckBox::toggled, this, [this](bool on) { changeBand([on](EqBand& b) { b.enabled = on; }); });
    connect(delete_, &QPushButton::clicked, this, [this] {
        const int index = graph_->selected();
        EqSettings s = graph_->settings();
        if (loading_ || index < 0 || index >= int(s.bands.size()))
            return;
        s.bands.erase(s.bands.begin() + index);
        graph_->setSettings(s);
        // Later bands move down one place: after deleting index 1 of four, index 1 is the former
        // third band. Keeping the selection would silently move the panel on to that band.
        clearSelection();
        setter_(s);
    });
    connect(graph_, &EqGraph::changed, this, [this](const EqSettings& s) {
        if (!loading_)
            setter_(s);
        refreshBand();
        // Adding a band in the graph switches the equaliser on, so the box has to follow. With its
        // signal let through, toggled would store the same settings again.
        const QSignalBlocker block(enable_);
        enable_->setChecked(s.enabled);
    });
    connect(graph_, &EqGraph::selectionChanged, this, [this] { refreshBand(); });

    // The handlers are already connected, so filling the boxes below would call the setter during
    // construction if the flag were not set.
    loading_ = true;
    const EqSettings stored = getter_();
    graph_->setSettings(stored);
    graph_->setMeters(std::move(meters));
    graph_->update();
    enable_->setChecked(stored.enabled);
    output_->setValue(stored.outputGain);
    loading_ = false;
    refreshBand();
}

EqEditor::~EqEditor() = default;

void EqEditor::clearSelection()
{
    graph_->setSelected(-1);
    graph_->update();
    // The signal is what leads to refreshBand, which disables the panel's controls and shows that
    // no band is selected.
    Q_EMIT graph_->selectionChanged(-1);
}

// Changes values of the whole equaliser. The graph gets the new copy before the setter is called,
// so code run by the setter that reads the graph finds the new state.
void EqEditor::changeSettings(const std::function<void(EqSettings&)>& apply)
{
    if (loading_)
        return;
    EqSettings s = graph_->settings();
    apply(s);
    graph_->setSettings(s);
    graph_->update();
    setter_(s);
}

// Does nothing without a valid selection. The panel is refreshed at the end because one edit can
// affect other controls: choosing Notch for a Bell at +6 dB sets the gain to 0, which the Gain box
// then has to show, disabled.
void EqEditor::changeBand(const std::function<void(EqBand&)>& apply)
{
    const int index = graph_->selected();
    if (loading_ || index < 0 || index >= int(graph_->settings().bands.size()))
        return;
    EqSettings s = graph_->settings();
    apply(s.bands[std::size_t(index)]);
    graph_->setSettings(s);
    graph_->update();
    setter_(s);
    refreshBand();
}

void EqEditor::refreshBand()
{
    // The earlier value is put back on both ways out, so a call made while the editor is loading
    // does not end that loading early.
    const bool wasLoading = loading_;
    loading_ = true;
    const EqSettings& s = graph_->settings();
    const int index = graph_->selected();
    const bool selected = index >= 0 && index < int(s.bands.size());
    for (QWidget* control : std::initializer_list<QWidget*>{shape_, freq_, gain_, q_, slope_, on_, delete_})
        control->setEnabled(selected);
    if (!selected) {
        bandLabel_->setText(QStringLiteral("No band selected"));
        loading_ = wasLoading;
        return;
    }
    const EqBand& band = s.bands[std::size_t(index)];
    bandLabel_->setText(QStringLiteral("<span style='color:%1'>●</span> Band %2")
                            .arg(eqBandColour(index).name(QColor::HexRgb))
                            .arg(index + 1));
    selectData(shape_, QString::fromStdString(band.type));
    // The box shows whole hertz, while a drag stores tenths: 632.4 Hz appears as 632. The loading
    // flag keeps that rounded value from being written back to the band.
    freq_->setValue(band.freq);
    gain_->setValue(band.gain);
    q_->setValue(band.q);
    // A slope that is not in the list shows as the first entry, 6 dB/oct; the band keeps its own
    // value until the user picks one.
    selectData(slope_, band.slope);
    on_->setChecked(band.enabled);
    // Has to come after the loop above, which enables every control of a selected band. Gain and
    // Slope are never both enabled, since the cut types have no gain.
    gain_->setEnabled(eqTypeHasGain(band.type));
    slope_->setEnabled(eqTypeIsCut(band.type));
    loading_ = wasLoading;
}

}  // namespace kvn
