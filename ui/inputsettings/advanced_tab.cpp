// The Advanced tab: the input's delay in frames, and the filters an
// imported preset named for it (information only: decoding is FFmpeg's).
#include "model/input_state.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/picture_facts.h"
#include "ui/kit/settings_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kvn {

// Builds the tab's controls and registers one refresh that copies the input's state into them. The
// delay travels the other way only through the Apply button.
QWidget* InputSettingsWindow::buildAdvanced()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = settingsPage(layout);
    auto* delay = new QSpinBox(page);
    delay->setRange(0, int(kMaxInputFrameDelay));
    auto* apply = new QPushButton(QStringLiteral("Apply"), page);
    auto* row = hbox();
    row->addWidget(rowLabel(QStringLiteral("Delay"), 60));
    row->addWidget(delay);
    row->addWidget(new QLabel(QStringLiteral("frames"), page));
    row->addWidget(apply);
    row->addStretch(1);
    layout->addLayout(row);
    // The number is read at the moment of the click and handed to edit() by value; turning the
    // spin box alone changes nothing on the input.
    connect(apply, &QPushButton::clicked, this, [this, delay] {
        edit([frames = double(delay->value())](InputState& in) { in.frameDelay = frames; });
    });

    layout->addWidget(new QLabel(QStringLiteral("Filters"), page));
    auto* filters = new QListWidget(page);
    filters->setMaximumHeight(160);
    filters->setToolTip(QStringLiteral("DirectShow filters of the input in vMix (kept from an imported vMix preset). "
                                       "Kavren decodes with FFmpeg and does not use them."));
    layout->addWidget(filters);
    auto* properties = new QPushButton(QStringLiteral("Properties"), page);
    // Stays disabled, as the tooltip explains; no handler is connected to it.
    properties->setEnabled(false);
    properties->setToolTip(QStringLiteral("DirectShow property pages are not available: Kavren decodes with FFmpeg"));
    auto* buttons = hbox();
    buttons->addWidget(properties);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    onRefresh([delay, filters](const InputState& in) {
        // A refresh may come while the user is typing. Without the focus test it would replace a
        // half-entered number with the stored one.
        if (!hasEditFocus(delay) && delay->value() != shownFrameDelay(in.frameDelay)) {
            const QSignalBlocker blocker(delay);
            delay->setValue(shownFrameDelay(in.frameDelay));
        }
        // The filter list is optional. An input without one counts as 0, which empties a list left
        // from earlier or, if the list is empty already, leaves it as it is.
        const std::size_t count = in.filters ? in.filters->size() : 0;
        if (std::size_t(filters->count()) == count)
            return;
        // The names are appended below, so the old ones have to go first.
        filters->clear();
        for (std::size_t i = 0; i < count; ++i)
            filters->addItem(QString::fromStdString((*in.filters)[i]));
    });
    return page;
}

}  // namespace kvn
