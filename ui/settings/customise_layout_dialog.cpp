// The Customise Layout dialog of one MultiView: its layout, titles,
// headings, mix and meters, and what each input position shows.
#include "model/default_settings.h"
#include "model/settings_sections.h"
#include "model/store.h"
#include "render/multiview_layouts.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/dialog_binders.h"
#include "ui/settings/layout_positions.h"
#include "ui/settings/output_dialogs.h"
#include "ui/settings/output_widgets.h"
#include "ui/settings/settings_opening.h"
#include "ui/settings/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {

const QString kLayoutNoteStyle = QStringLiteral("color:#AEB4BA;");

// The rows of the position list, made again on every refresh.
void rebuildPositions(QVBoxLayout* list, MultiViewConfig& working, const Store& store, QWidget* dialog,
                      DialogBinders& bind)
{
    // Empties the layout from the front until takeAt returns null, so the old rows, the note and
    // the closing stretch all go. takeAt hands the item to the caller, hence the delete; the
    // stretch has no widget.
    while (QLayoutItem* item = list->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // deleteLater waits for the event loop, so the old row is hidden at once; otherwise it
            // could stay visible among the new rows until then.
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    const int positions = layoutPositions(working.preset);
    growPositions(working, positions);
    if (positions == 0) {
        auto* none = new QLabel(QStringLiteral("This layout has no input positions."));
        none->setStyleSheet(kLayoutNoteStyle);
        list->addWidget(none);
    }
    for (int p = 0; p < positions; ++p) {
        // This reference serves only the building of the row. The handlers below keep p and index
        // working again on each call, so they reach the current entry even after Reset has
        // assigned a whole new configuration.
        MultiViewSlot& slot = working.slots[std::size_t(p)];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("position%1").arg(p + 1));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(numberBadge(p + 1));
        auto* type = new QComboBox;
        type->setFixedWidth(110);
        type->addItems(positionTypes());
        const QString typeText = QString::fromStdString(slot.type);
        if (type->findText(typeText) < 0)
            type->addItem(typeText);
        type->setCurrentText(typeText);
        auto* source = new QComboBox;
        source->setFixedWidth(220);
        // The offered sources depend on the type, which is why a change of type has to rebuild the
        // row. The label is what the operator sees; the data is the string that gets stored.
        for (const auto& [label, data] : positionSources(typeText, store.state.inputs, positions))
            source->addItem(label, data);
        const QString stored = QString::fromStdString(slot.source);
        int current = source->findData(stored, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A source that this type does not offer is appended with its stored string as label and
        // data: after three offered items it lands at index 3. The slot is not changed, so a new
        // type keeps the old source until another is picked.
        if (current < 0) {
            source->addItem(stored, stored);
            current = source->count() - 1;
        }
        source->setCurrentIndex(current);
        // Show Inputs Only locks both combos of every row and greys the text, but leaves the
        // stored types and sources in place for when the box is cleared.
        const bool fixed = working.showInputsOnly;
        type->setEnabled(!fixed);
        source->setEnabled(!fixed && typeText != QLatin1String("Preview") && typeText != QLatin1String("Output") &&
                           typeText != QLatin1String("None"));
        if (fixed)
            row->setStyleSheet(QStringLiteral("color:#777;"));
        // The list is rebuilt after the choice has returned, never under it.
        QObject::connect(type, &QComboBox::activated, type, [&working, p, type, dialog, &bind](int) {
            working.slots[std::size_t(p)].type = type->currentText().toStdString();
            QTimer::singleShot(0, dialog, [&bind] { bind.refreshAll(); });
        });
        QObject::connect(source, &QComboBox::activated, source, [&working, p, source](int) {
            working.slots[std::size_t(p)].source = source->currentData().toString().toStdString();
        });
        line->addWidget(type);
        line->addWidget(source);
        line->addStretch(1);
        list->addWidget(row);
    }
    list->addStretch(1);
}

}  // namespace

// Edits a copy named working: the controls write to it, OK stores it through editTargetOrStore and
// Cancel drops it. The handlers hold references to locals of this function, so it must not return
// before the dialog has closed; exec sees to that by blocking.
void openCustomiseLayout(Store& store, int index)
{
    // Only two MultiViews can be edited: an index of 5 becomes 1 and -3 becomes 0. Titles count
    // from 1, so i = 0 is shown as MultiView 1.
    const int i = std::clamp(index, 0, 1);
    const SettingsEditTarget* target = settingsEditTarget();
    const AppSettings& settings = target ? *target->settings : store.settings;
    // With a single stored entry, i = 1 fails the size test and the copy starts from the defaults;
    // the stored list grows only on OK. Declared before the dialog, the copy outlives the controls
    // bound to its fields.
    MultiViewConfig working =
        i < int(settings.outputs.multiView.size()) ? settings.outputs.multiView[std::size_t(i)] : defaultMultiView();

    Window dialog(QStringLiteral("Customise Layout - MultiView %1").arg(i + 1), 620, 660, settingsDialogParent(), false);
    DialogBinders bind;
    QVBoxLayout* body = dialog.bodyLayout;

    auto* picker = new QHBoxLayout;
    picker->setSpacing(4);
    std::vector<QPushButton*> buttons;
    const std::vector<MultiviewLayout>& table = multiviewLayouts();
    for (int k = 0; k < int(table.size()); ++k) {
        auto* button = new QPushButton;
        button->setIcon(QIcon(layoutThumbnail(k, 48)));
        button->setIconSize(QSize(48, 27));
        button->setFixedSize(56, 35);
        button->setToolTip(QString::fromStdString(table[std::size_t(k)].name));
        QObject::connect(button, &QPushButton::clicked, &dialog, [&working, &bind, k] {
            working.preset = k;
            bind.refreshAll();
        });
        picker->addWidget(button);
        buttons.push_back(button);
    }
    picker->addStretch(1);
    body->addLayout(picker);
    auto* layoutName = new QLabel;
    layoutName->setObjectName(QStringLiteral("layoutName"));
    layoutName->setStyleSheet(kLayoutNoteStyle);
    body->addWidget(layoutName);

    const auto comboRow = [&](const QString& label, QComboBox* box) {
        QHBoxLayout* row = settingsRow(body, label, 160);
        row->addWidget(box);
        row->addStretch(1);
    };
    comboRow(QStringLiteral("Title Location"),
             bind.texts({QStringLiteral("Top"), QStringLiteral("Bottom")}, working.titleLocation, 140));
    comboRow(QStringLiteral("Preview/Output Headings"),
             bind.texts({QStringLiteral("PreviewOutput"), QStringLiteral("Input")}, working.headings, 140));
    QStringList mixes;
    for (int m = 1; m <= 16; ++m)
        mixes << QString::number(m);
    comboRow(QStringLiteral("Preview/Output Mix"), bind.numbers(mixes, working.mix, 140));
    QStringList meters{QStringLiteral("Master")};
    for (char bus = 'A'; bus <= 'G'; ++bus)
        meters << QStringLiteral("Bus %1").arg(QLatin1Char(bus));
    comboRow(QStringLiteral("Output Audio Meters"), bind.texts(meters, working.meters, 140));

    auto* flags = new QHBoxLayout;
    flags->setSpacing(12);
    flags->addWidget(bind.check(QStringLiteral("Show Inputs Only"), working.showInputsOnly));
    flags->addWidget(bind.check(QStringLiteral("Enable Click to select Input"), working.clickToSelect));
    QCheckBox* legacy = bind.check(QStringLiteral("Legacy"), working.legacy);
    // The operator cannot change the flag, but its value is still shown, added to the layout name
    // and written back on OK.
    legacy->setEnabled(false);
    legacy->setToolTip(QStringLiteral(
        "vMix keeps its old MultiView renderer for older graphics cards; Kavren has a single renderer"));
    flags->addWidget(legacy);
    flags->addStretch(1);
    body->addLayout(flags);
    auto* note = new QLabel(QStringLiteral("Preview and Output are shown in the first two positions."));
    note->setObjectName(QStringLiteral("programNote"));
    note->setStyleSheet(kLayoutNoteStyle);
    body->addWidget(note);

    QScrollArea* scroll = newScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listHost = new QWidget;
    listHost->setObjectName(QStringLiteral("positions"));
    auto* list = new QVBoxLayout(listHost);
    list->setContentsMargins(0, 4, 0, 0);
    list->setSpacing(4);
    scroll->setWidget(listHost);
    scroll->setWidgetResizable(true);
    body->addWidget(scroll, 1);

    // The highlight compares the raw preset, so a value outside the table marks no button, while
    // the name lookup goes through clampedLayout. A style sheet is set only when it differs,
    // because setting one makes Qt restyle the button.
    bind.add([&working, buttons, layoutName, note] {
        for (int k = 0; k < int(buttons.size()); ++k) {
            const QString sheet = layoutButtonStyle(k == working.preset, 35);
            if (buttons[std::size_t(k)]->styleSheet() != sheet)
                buttons[std::size_t(k)]->setStyleSheet(sheet);
        }
        const std::string& name = multiviewLayouts()[std::size_t(clampedLayout(working.preset))].name;
        layoutName->setText(QStringLiteral("Layout: %1%2")
                                .arg(QString::fromStdString(name))
                                .arg(working.legacy ? QStringLiteral(" (Legacy)") : QString()));
        note->setVisible(layoutShowsProgram(working.preset));
    });
    bind.add([list, &working, &store, &dialog, &bind] { rebuildPositions(list, working, store, &dialog, bind); });

    QPushButton* reset = dialog.addButton(QStringLiteral("Reset"), false, true);
    QPushButton* ok = dialog.addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    // Assigns into the existing object, so the field references held by the binders remain valid.
    // Only the copy changes, and Cancel still undoes a Reset.
    QObject::connect(reset, &QPushButton::clicked, &dialog, [&working, &bind] {
        working = defaultMultiView();
        bind.refreshAll();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // Missing entries are filled with defaults up to i: for an empty list and i = 1, two are
        // added and the second is then replaced by the copy, leaving the first at its defaults.
        editTargetOrStore(store, [&working, i](AppSettings& s) {
            while (int(s.outputs.multiView.size()) < i + 1)
                s.outputs.multiView.push_back(defaultMultiView());
            s.outputs.multiView[std::size_t(i)] = working;
        });
        dialog.accept();
    });
    // The binders set no stored values while creating the controls, so this first pass fills them
    // and builds the position rows before the dialog appears.
    bind.refreshAll();
    dialog.exec();
}

}  // namespace kvn
