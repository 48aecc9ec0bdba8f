/*
 * Asks for a source input and the groups to take, then copies those groups onto this window's
 * input. copySettingsFrom builds the dialog and, on OK, hands edit a snapshot of the source and of
 * the ticks, which copyInputSettings then applies to the target. Cancel, or a source that can't be
 * found, changes nothing.
 */
#include "ui/inputsettings/copy_settings.h"

#include "engine/engine.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/kit/settings_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn {

// The groups are independent, and an unticked one leaves the target's records as they were. A new
// group needs a field in CopyGroups, a branch here and a check box in the dialog.
void copyInputSettings(InputState& target, const InputState& from, const CopyGroups& groups)
{
    if (groups.triggers)
        target.triggers = from.triggers;
    if (groups.layers)
        target.layers = from.layers;
    if (groups.colour) {
        target.colourAdjust = from.colourAdjust;
        target.colourKey = from.colourKey;
        target.colourCorrection = from.colourCorrection;
    }
    if (groups.effects)
        target.effects = from.effects;
}

void InputSettingsWindow::copySettingsFrom()
{
    // On the heap: the window (its parent) may close while the question is open.
    QPointer<Window> dialog = new Window(QStringLiteral("Copy Input Settings From"), 420, 0, this, false);
    QWidget* body = dialog->body;
    auto* row = hbox();
    auto* source = new QComboBox(body);
    fillInputCombo(source, engine_.store().state.inputs, inputKey, QStringLiteral("None"));
    row->addWidget(new QLabel(QStringLiteral("Source"), body));
    row->addWidget(source, 1);
    dialog->bodyLayout->addLayout(row);
    auto* triggers = new QCheckBox(QStringLiteral("Triggers"), body);
    auto* layers = new QCheckBox(QStringLiteral("Layers"), body);
    auto* colour = new QCheckBox(QStringLiteral("Colour Adjust, Key and Correction"), body);
    auto* effects = new QCheckBox(QStringLiteral("Effects"), body);
    for (QCheckBox* box : {triggers, layers, colour, effects})
        dialog->bodyLayout->addWidget(box);
    QPushButton* ok = dialog->addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Cancel"), false, false);
    Window* window = dialog.data();
    connect(cancel, &QPushButton::clicked, window, &QDialog::reject);
    connect(ok, &QPushButton::clicked, window, [=, this] {
        // Looked up only when OK is clicked, so the input is read as it is then. A key that
        // matches no input closes the dialog as Cancel does.
        const InputState* from = engine_.store().inputByKey(source->currentData().toString().toStdString());
        if (!from) {
            window->reject();
            return;
        }
        const CopyGroups groups{.triggers = triggers->isChecked(),
                                .layers = layers->isChecked(),
                                .colour = colour->isChecked(),
                                .effects = effects->isChecked()};
        // The source is captured by value, so the change doesn't lean on a pointer into the store
        // it is altering.
        edit([copy = *from, groups](InputState& target) { copyInputSettings(target, copy, groups); });
        window->accept();
    });
    dialog->exec();
    // If the parent has already destroyed the dialog, the QPointer is null and the delete does
    // nothing.
    delete dialog.data();
}

}  // namespace kvn
