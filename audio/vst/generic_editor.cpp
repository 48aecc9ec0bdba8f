/*
 * Builds a window with one row for each parameter that is not hidden and keeps rows and plug-in in
 * step both ways. A user's change goes from the control's signal through edit to setParameter; a
 * timer runs refresh, which writes the plug-in's values into the controls with updating_ set, so
 * that these writes are not taken for edits. The plug-in is held weakly and locked for each use,
 * and the window closes once the lock fails. The closing callback runs from the close event or the
 * destructor, whichever comes first.
 */
#include "audio/vst/generic_editor.h"

#include "audio/vst/vst_plugin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kvn::vst {

namespace {

constexpr int kWidth = 460;
constexpr int kRowHeight = 34;
constexpr int kChrome = 70;
constexpr int kLowest = 140;
constexpr int kTallest = 640;
constexpr int kPollMs = 100;
constexpr int kLongestCombo = 200;  // list parameters with this many steps or more get a slider
constexpr int kSliderSteps = 1000;  // a continuous parameter's slider

QString caption(const ParamInfo& p)
{
    const QString title = QString::fromStdString(p.title);
    return p.units.empty() ? title : title + " (" + QString::fromStdString(p.units) + ")";
}

class GenericEditor : public QWidget {
public:
    GenericEditor(std::weak_ptr<VstPlugin> plugin, const QString& title, std::function<void()> onClosed)
        : plugin_(std::move(plugin)), onClosed_(std::move(onClosed))
    {
        // An accepted close also deletes the window, so no caller has to free it.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlag(Qt::Window);
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto* body = new QWidget;
        auto* form = new QFormLayout(body);
        scroll->setWidget(body);
        layout->addWidget(scroll);

        // The strong reference keeps the plug-in alive while the rows are built. If it is gone
        // already the list is empty, so the loop body never dereferences the null pointer.
        const std::shared_ptr<VstPlugin> alive = plugin_.lock();
        for (const ParamInfo& p : alive ? alive->parameters() : std::vector<ParamInfo>{})
            if (!p.hidden)
                addRow(*form, *alive, p);
        if (controls_.empty())
            form->addRow(new QLabel(QStringLiteral("This plugin has no parameters.")));
        // Ten rows give 34 * 10 + 70 = 410 pixels; two give 138, raised to 140; twenty give 750,
        // cut to 640, and the scroll area reaches the rest.
        resize(kWidth, std::clamp(kRowHeight * int(controls_.size()) + kChrome, kLowest, kTallest));

        // Run once by hand so the controls do not show their defaults until the first timer tick.
        refresh();
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, &GenericEditor::refresh);
        poll->start(kPollMs);
    }
    // Covers a window destroyed without a close event, for instance by its parent; after a close
    // this does nothing.
    ~GenericEditor() override { closed(); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        closed();
        QWidget::closeEvent(event);
    }

private:
    // One row. Exactly one of slider, check and combo is set, and refresh picks its branch by
    // that. The widgets belong to their Qt parents, so copying or dropping a Control frees
    // nothing.
    struct Control {
        std::uint32_t id = 0;
        int steps = 0;  // a combo box's step count
        QSlider* slider = nullptr;
        QCheckBox* check = nullptr;
        QComboBox* combo = nullptr;
        QLabel* value = nullptr;
    };

    // The step count picks the control: 1 gives a check box, 2 to 199 on a list parameter a combo
    // box, everything else a slider.
    void addRow(QFormLayout& form, const VstPlugin& plugin, const ParamInfo& p)
    {
        Control c;
        c.id = p.id;
        c.value = new QLabel;
        c.value->setMinimumWidth(80);
        QWidget* control = nullptr;
        if (p.stepCount == 1) {
            c.check = new QCheckBox;
            connect(c.check, &QCheckBox::toggled, this, [this, id = p.id](bool on) { edit(id, on ? 1.0 : 0.0); });
            control = c.check;
        } else if (p.stepCount > 1 && p.stepCount < kLongestCombo && p.list) {
            c.combo = new QComboBox;
            c.steps = p.stepCount;
            // A count of n steps means n + 1 values: 4 steps fill five items, with the texts for
            // 0, 0.25, 0.5, 0.75 and 1.
            for (int k = 0; k <= p.stepCount; ++k)
                c.combo->addItem(QString::fromStdString(plugin.parameterText(p.id, double(k) / p.stepCount)));
            // Connected only after the items are in: adding the first one makes index 0 current,
            // which would otherwise be sent to the plug-in as an edit.
            connect(c.combo, &QComboBox::currentIndexChanged, this,
                    [this, id = p.id, steps = p.stepCount](int i) { edit(id, double(i) / steps); });
            control = c.combo;
        } else {
            c.slider = new QSlider(Qt::Horizontal);
            // A stepped parameter gets one slider position per step; without steps the 1000
            // positions make the smallest change 0.001.
            c.slider->setRange(0, p.stepCount >= 2 ? p.stepCount : kSliderSteps);
            QSlider* slider = c.slider;
            // Dividing by the slider's own maximum serves both ranges: position 250 of 1000 and
            // position 3 of 12 both send 0.25.
            connect(c.slider, &QSlider::valueChanged, this,
                    [this, id = p.id, slider](int v) { edit(id, double(v) / slider->maximum()); });
            control = c.slider;
        }
        control->setEnabled(!p.readOnly);
        // Scripts and the test harness find a parameter's control by its id.
        control->setObjectName(QStringLiteral("param%1").arg(p.id));
        c.value->setObjectName(QStringLiteral("paramValue%1").arg(p.id));
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(control, 1);
        line->addWidget(c.value);
        form.addRow(caption(p), row);
        controls_.push_back(c);
    }

    // Where every control's signal ends. The value is normalised to 0 to 1, and an edit made after
    // the plug-in has gone is dropped.
    void edit(std::uint32_t id, double value)
    {
        if (updating_)
            return;
        if (const std::shared_ptr<VstPlugin> plugin = plugin_.lock())
            plugin->setParameter(id, value);
    }

    // The plug-in's values into the controls, sending nothing back; a slider
    // the user holds is left alone (its value text still follows).
    void refresh()
    {
        const std::shared_ptr<VstPlugin> plugin = plugin_.lock();
        if (!plugin) {
            close();
            return;
        }
        // The setters below emit the same signals as the user's hand. Without this flag a value of
        // 0.12345 would come back from a 1000-position slider as 0.123 and overwrite the finer
        // one.
        updating_ = true;
        for (const Control& c : controls_) {
            const double x = plugin->parameterValue(c.id);
            c.value->setText(QString::fromStdString(plugin->parameterText(c.id, x)));
            // A held slider fails this test and falls through to the other two, whose pointers are
            // null in its row, so nothing moves under the user's hand.
            if (c.slider && !c.slider->isSliderDown())
                c.slider->setValue(int(std::lround(c.slider->maximum() * x)));
            else if (c.check)
                c.check->setChecked(x > 0.5);
            else if (c.combo)
                c.combo->setCurrentIndex(int(std::lround(c.steps * x)));
        }
        updating_ = false;
    }

    void closed()
    {
        // The member is emptied before the call, so a callback that leads back here, or the
        // destructor after a close, finds nothing to run.
        if (onClosed_)
            std::exchange(onClosed_, nullptr)();
    }

    std::weak_ptr<VstPlugin> plugin_;
    std::function<void()> onClosed_;
    std::vector<Control> controls_;
    bool updating_ = false;
};

}  // namespace

// The returned window deletes itself when closed, so the pointer is good only until then;
// `onClosed` is the moment to forget it.
QWidget* openGenericEditor(std::weak_ptr<VstPlugin> plugin, const QString& title, std::function<void()> onClosed)
{
    auto* editor = new GenericEditor(std::move(plugin), title, std::move(onClosed));
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

}  // namespace kvn::vst
