// The Input Select dialog: its kind list with favourites and hidden kinds,
// the page stack, and OK in Add and Change mode.
#include "ui/inputselect/input_select_dialog.h"

#include "app/camera_device_providers.h"
#include "app/input_pages.h"
#include "app/title_editor_hooks.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputselect/input_select_pages.h"
#include "ui/inputselect/kind_catalogue.h"
#include "ui/kit/icons.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {

constexpr int kKindRole = Qt::UserRole;  // true for a kind item, false for a header
const QColor kHiddenColour(0x6B, 0x75, 0x80);
const QColor kKindColour(0xD8, 0xDA, 0xDD);

QStringList storedList(const char* key)
{
    return QSettings().value(QLatin1String(key)).toStringList();
}

void storeList(const char* key, const QStringList& names)
{
    QSettings().setValue(QLatin1String(key), names);
}

void addRow(QListWidget* list, const KindRow& row)
{
    auto* item = new QListWidgetItem(row.text);
    item->setData(kKindRole, !row.header);
    if (row.header) {
        item->setFlags(Qt::NoItemFlags);
        QFont font = item->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setWeight(QFont::Bold);
        item->setFont(font);
        item->setForeground(kHiddenColour);
    } else {
        item->setIcon(makeIcon(row.icon, row.hidden ? kHiddenColour : kKindColour, 16));
        if (row.hidden)
            item->setForeground(kHiddenColour);
    }
    list->addItem(item);
}

bool isKindItem(const QListWidgetItem* item)
{
    return item && item->data(kKindRole).toBool();
}

// The first free placeholder takes new inputs; else they go at the end.
int firstNumber(const std::vector<InputState>& inputs)
{
    for (const InputState& input : inputs)
        if (isReplaceableBlank(inputs, input))
            return input.number;
    return int(inputs.size()) + 1;
}

}  // namespace

InputSelect::InputSelect(Engine& engine, const QString& kind, const std::string& key)
    : Window(QStringLiteral("Input Select"), 1080, 660, mainWindow(), false), engine(engine), key(key)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);

    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    list = new QListWidget;
    stack = new QStackedWidget;
    row->addWidget(list, 0);
    row->addWidget(stack, 1);
    bodyLayout->addLayout(row, 1);
    list->setFixedWidth(230);
    list->setStyleSheet(
        QStringLiteral("QListWidget{background:#0A0F14;color:#D8DADD;border:none;font-size:12px;} "
                       "QListWidget::item{padding:6px 8px;} QListWidget::item:selected{background:#006400;color:#fff;} "
                       "QListWidget::item:hover:!selected{background:#1E2328;}"));
    stack->setStyleSheet(QStringLiteral("QStackedWidget{background:#FFFFFF;}"));

    for (const CameraDeviceRegistry::Provider& provider : CameraDeviceRegistry::providers())
        if (provider.reset)
            provider.reset();
    kinds = assembleKinds(uiHookRegistry(), hasPageFor);
    rebuildList(QString());
    list->setContextMenuPolicy(Qt::CustomContextMenu);

    const std::vector<InputState>& inputs = engine.store().state.inputs;
    auto* numberLabel = new QLabel(QStringLiteral("Number"));
    number = new QSpinBox;
    number->setRange(1, int(inputs.size()) + 1);
    number->setValue(firstNumber(inputs));
    number->setFixedWidth(60);
    footerLayout->insertWidget(0, numberLabel);
    footerLayout->insertWidget(1, number);
    if (!key.empty()) {
        numberLabel->hide();
        number->hide();
    }
    QPushButton* okButton = addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = addButton(QStringLiteral("Cancel"), false, false);

    connect(list, &QListWidget::customContextMenuRequested, this, &InputSelect::kindMenu);
    connect(list, &QListWidget::currentRowChanged, this, &InputSelect::showPage);
    connect(okButton, &QPushButton::clicked, this, &InputSelect::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    selectKind(kind);
    showPage(list->currentRow());
}

InputSelect::~InputSelect() = default;

QString InputSelect::currentKind() const
{
    const QListWidgetItem* item = list->currentItem();
    return isKindItem(item) ? item->text() : QStringLiteral("Video");
}

void InputSelect::rebuildList(const QString& kind)
{
    QString select = kind;
    if (select.isEmpty() && list->currentItem())
        select = list->currentItem()->text();
    if (select.isEmpty())
        select = QStringLiteral("Video");
    const bool blocked = list->blockSignals(true);
    list->clear();
    for (const KindRow& row : kindRows(kinds, storedList(kFavouritesKey), storedList(kHiddenKey), showHidden))
        addRow(list, row);
    list->blockSignals(blocked);
    selectKind(select);
}

void InputSelect::selectKind(const QString& kind)
{
    int first = -1;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        if (!isKindItem(item))
            continue;
        if (item->text() == kind) {
            list->setCurrentRow(row);
            return;
        }
        if (first < 0)
            first = row;
    }
    list->setCurrentRow(first);
}

void InputSelect::showPage(int row)
{
    const QListWidgetItem* item = row < 0 ? nullptr : list->item(row);
    if (!isKindItem(item))
        return;
    const QString kind = item->text();
    auto it = pages.find(kind);
    if (it == pages.end()) {
        QWidget* page = build(kind);
        page->setAutoFillBackground(true);
        stack->addWidget(page);
        it = pages.emplace(kind, page).first;
    }
    stack->setCurrentWidget(it->second);
}

void InputSelect::toggleFavourite(const QString& kind)
{
    QStringList favourites = storedList(kFavouritesKey);
    if (favourites.contains(kind))
        favourites.removeAll(kind);
    else
        favourites << kind;
    storeList(kFavouritesKey, favourites);
    rebuildList(kind);
}

void InputSelect::toggleHidden(const QString& kind)
{
    QStringList hidden = storedList(kHiddenKey);
    const bool unhide = hidden.contains(kind);
    if (unhide)
        hidden.removeAll(kind);
    else
        hidden << kind;
    storeList(kHiddenKey, hidden);
    // A kind hidden away leaves the current one selected while it is still shown.
    rebuildList(unhide ? kind : QString());
}

void InputSelect::setShowHidden(bool on, const QString& kind)
{
    showHidden = on;
    rebuildList(kind);
}

void InputSelect::kindMenu(const QPoint& at)
{
    const QListWidgetItem* item = list->itemAt(at);
    const QString kind = isKindItem(item) ? item->text() : QString();
    const QStringList favourites = storedList(kFavouritesKey);
    const QStringList hidden = storedList(kHiddenKey);
    QMenu menu(this);
    if (!kind.isEmpty()) {
        menu.addAction(
            favourites.contains(kind) ? QStringLiteral("Remove from Favourites") : QStringLiteral("Add to Favourites"),
            this, [this, kind] { toggleFavourite(kind); });
        menu.addAction(hidden.contains(kind) ? QStringLiteral("Unhide") : QStringLiteral("Hide"), this,
                       [this, kind] { toggleHidden(kind); });
        menu.addSeparator();
    }
    QAction* show = menu.addAction(QStringLiteral("Show Hidden Types (%1)").arg(hidden.size()));
    show->setCheckable(true);
    show->setChecked(showHidden);
    show->setEnabled(!hidden.isEmpty());
    connect(show, &QAction::toggled, this, [this, kind](bool on) { setShowHidden(on, kind); });
    menu.exec(list->viewport()->mapToGlobal(at));
}

void InputSelect::ok()
{
    const auto collector = collectors.find(currentKind());
    if (collector == collectors.end())
        return;
    QString error;
    std::vector<InputSpec> wantedInputs = collector->second(error);
    if (!error.isEmpty()) {
        showWarning(error, QStringLiteral("Kavren"));
        return;
    }
    if (wantedInputs.empty())
        return;
    if (!key.empty())
        changeTo(wantedInputs.front());
    else
        warnOnFailure([&] { addInputs(std::move(wantedInputs)); });
}

void InputSelect::changeTo(const InputSpec& wanted)
{
    if (!engine.store().inputByKey(key)) {
        showWarning(QStringLiteral("The input was removed while it was being changed; nothing was changed."),
                    QStringLiteral("Kavren"));
        reject();
        return;
    }
    engine.inputList().replaceInput(key, wanted.type, wanted.source, wanted.title, wanted.customise, true);
    changed = true;
    accept();
    if (wanted.openEditor)
        QTimer::singleShot(0, qApp, [changedKey = key] { openTitleEditor(changedKey); });
}

void InputSelect::addInputs(std::vector<InputSpec> wantedInputs)
{
    const auto& inputs = engine.store().state.inputs;
    InputList& inputList = engine.inputList();
    int target = std::clamp(number->value(), 1, int(inputs.size()) + 1);
    std::vector<std::string> editors;  // the inputs whose Title Editor opens after the dialog
    for (const InputSpec& wanted : wantedInputs) {
        const int count = int(inputs.size());
        const InputState* there = target <= count ? &inputs[std::size_t(target - 1)] : nullptr;
        std::string made;
        if (there && isReplaceableBlank(inputs, *there)) {
            made = there->key;  // the list changes under the reference
            inputList.replaceInput(made, wanted.type, wanted.source, wanted.title, wanted.customise, false);
        } else {
            made = inputList.addInput(wanted.type, wanted.source, wanted.title, wanted.customise).key;
            if (target < int(inputs.size()))
                inputList.moveInput(made, target);
        }
        if (wanted.openEditor)
            editors.push_back(made);
        ++target;
    }
    accept();
    if (!editors.empty())
        QTimer::singleShot(0, qApp, [editors] {
            for (const std::string& editor : editors)
                openTitleEditor(editor);
        });
}

}  // namespace kvn
