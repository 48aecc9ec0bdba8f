/*
 * Lists the templates, draws the selected one and lets the user apply, import, export or save it
 * as a graphic. rebuild fills templates_ and the list widget together, so a row number indexes
 * both and row 0 is the machine's own shortcuts. A new selection sets "Display as" and leads to
 * redraw, which asks the template for its shortcuts and keeps the image in picture_ for
 * saveGraphic. apply builds the complete new list before it patches the store.
 */
#include "ui/controls/shortcut_templates.h"

#include "model/store.h"
#include "ui/controls/shortcut_files.h"
#include "ui/controls/template_pictures.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {
namespace {

constexpr int kToastMs = 2500;
constexpr int kMinPictureWidth = 560;
const QString kCurrent = QStringLiteral("Current");

std::vector<Template> templateList(Store& store)
{
    // Current holds a callback onto the store, not a copy, so each call of shortcuts() returns the
    // list as it is then; the store must outlive these templates.
    std::vector<Template> list = {{kCurrent, QStringLiteral("Keyboard"), [&store] { return store.settings.shortcuts; }}};
    for (Template& t : builtinTemplates())
        list.push_back(std::move(t));
    for (const Template& t : importedTemplates())
        list.push_back(t);
    // Sorting starts at the second element, because row 0 must stay Current: apply and the Apply
    // button recognise it by its row alone. Being stable, the sort keeps a built-in ahead of an
    // imported template that compares equal.
    std::stable_sort(list.begin() + 1, list.end(),
                     [](const Template& a, const Template& b) { return a.name.localeAwareCompare(b.name) < 0; });
    return list;
}

// Replace starts from an empty list, Append from the stored one; a cancelled question is an empty
// optional, not a third mode.
enum class ApplyMode { Replace, Append };

// Asks over `parent` when the machine has shortcuts; nothing when cancelled.
std::optional<ApplyMode> askMode(QWidget* parent, const Template& chosen, std::size_t count)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Shortcut Templates"),
                    QStringLiteral("Apply the \"%1\" template (%2 shortcuts)?").arg(chosen.name).arg(count),
                    QMessageBox::NoButton, parent);
    // A template name can come from an imported file; without this, Qt would guess the format and
    // might render a name with tags as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(
        QStringLiteral("Replace removes all existing shortcuts first. Append adds the template to the existing "
                       "shortcuts."));
    QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
    QPushButton* append = box.addButton(QStringLiteral("Append"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.exec();
    // Buttons are told apart by pointer, since Replace and Append share a role. Cancel matches
    // neither and ends as nothing, as does Escape, which Qt maps to the one button with the reject
    // role.
    if (box.clickedButton() == replace)
        return ApplyMode::Replace;
    if (box.clickedButton() == append)
        return ApplyMode::Append;
    return std::nullopt;
}

}  // namespace

ShortcutTemplatesDialog::ShortcutTemplatesDialog(QWidget* parent, Store& store,
                                                 const ShortcutImporterRegistry& importers)
    : Window(QStringLiteral("Shortcut Templates"), 1060, 680, parent, false), store_(store), importers_(importers)
{
    setSizeGripEnabled(true);
    bodyLayout->setContentsMargins(8, 8, 8, 8);
    auto* row = new QHBoxLayout;
    list = new QListWidget;
    list->setFixedWidth(230);
    row->addWidget(list);
    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new QLabel(QStringLiteral("Display as")));
    displayAs = new QComboBox;
    displayAs->addItems(controllerModels());
    displayAs->setFixedWidth(200);
    top->addWidget(displayAs);
    top->addStretch(1);
    count = new QLabel;
    count->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    top->addWidget(count);
    right->addLayout(top);
    pictureLabel = new QLabel;
    pictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pictureLabel->setStyleSheet(QStringLiteral("background:#fff;"));
    scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("picture"));
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:#fff;border:1px solid #7A7A7A;}"));
    scroll->setWidget(pictureLabel);
    right->addWidget(scroll, 1);
    row->addLayout(right, 1);
    bodyLayout->addLayout(row, 1);

    connect(addButton(QStringLiteral("Import"), false, true), &QPushButton::clicked, this, [this] { importFile(); });
    connect(addButton(QStringLiteral("Export"), false, true), &QPushButton::clicked, this,
            [this] { exportSelected(); });
    connect(addButton(QStringLiteral("Save Graphic"), false, true), &QPushButton::clicked, this,
            [this] { saveGraphic(); });
    applyButton = addButton(QStringLiteral("Apply"), false, false);
    applyButton->setObjectName(QStringLiteral("apply"));
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(addButton(QStringLiteral("Close"), true, false), &QPushButton::clicked, this, &QDialog::reject);

    // Runs before the connections below, so filling the list and choosing the kind start no
    // drawing while the scroll area has no final width.
    rebuild(kCurrent);
    connect(list, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
    connect(displayAs, &QComboBox::currentTextChanged, this, [this] { redraw(); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { apply(); });
    // Only Current reads the settings, so the picture of another template needs no redraw when
    // they change.
    connect(&store_, &Store::settingsChanged, this, [this] {
        if (list->currentRow() == 0)
            redraw();
    });
    // The first picture once the scroll area has its final width.
    QTimer::singleShot(0, this, [this] { redraw(); });
}

// With no current row (-1) the clamp gives row 0, which exists once rebuild has run, as
// templateList puts Current into every list. The reference ends with the next rebuild, which
// replaces templates_.
const Template& ShortcutTemplatesDialog::selected() const
{
    const int row = std::clamp(list->currentRow(), 0, int(templates_.size()) - 1);
    return templates_[std::size_t(row)];
}

void ShortcutTemplatesDialog::rebuild(const QString& name)
{
    templates_ = templateList(store_);
    {
        // Clearing and filling would otherwise emit currentRowChanged and run selectionChanged on
        // a half-filled list.
        const QSignalBlocker blocked(list);
        list->clear();
        int chosen = 0;
        for (std::size_t i = 0; i < templates_.size(); ++i) {
            auto* item = new QListWidgetItem(templates_[i].name, list);
            if (i == 0) {
                item->setForeground(QColor("#2DBE2D"));
                QFont bold = item->font();
                bold.setWeight(QFont::Bold);
                item->setFont(bold);
            }
            // If several rows had the name, the last would be selected; without a match row 0
            // stays chosen.
            if (templates_[i].name == name)
                chosen = int(i);
        }
        list->setCurrentRow(chosen);
    }
    // The blocker kept selectionChanged from running, so the button state and the kind are set
    // here by hand.
    applyButton->setEnabled(list->currentRow() != 0);
    displayAs->setCurrentText(selected().display);  // a changed kind redraws
}

void ShortcutTemplatesDialog::selectionChanged()
{
    {
        // Without the blocker a changed kind would redraw once through displayAs and again below.
        const QSignalBlocker blocked(displayAs);
        displayAs->setCurrentText(selected().display);
    }
    applyButton->setEnabled(list->currentRow() != 0);
    redraw();
}

void ShortcutTemplatesDialog::redraw()
{
    const std::vector<Shortcut> shortcuts = selected().shortcuts();
    count->setText(QStringLiteral("%1 shortcuts").arg(shortcuts.size()));
    // Follows the viewport but stays readable when it is narrow: a viewport of 900 gives 882, one
    // of 500 gives 560 and scrolls.
    const int width = std::max(kMinPictureWidth, scroll->viewport()->width() - 18);
    picture_ = drawTemplate(shortcuts, displayAs->currentText(), width, store_.state.inputs);
    pictureLabel->setPixmap(QPixmap::fromImage(picture_));
}

void ShortcutTemplatesDialog::apply()
{
    // A double click on the list gets here too, even while the Apply button is disabled for
    // Current.
    if (list->currentRow() == 0)
        return;
    const Template& chosen = selected();
    std::vector<Shortcut> generated = chosen.shortcuts();
    // With no shortcuts stored, both modes give the same list, so nothing is asked.
    ApplyMode mode = ApplyMode::Append;
    if (!store_.settings.shortcuts.empty()) {
        const std::optional<ApplyMode> asked = askMode(this, chosen, generated.size());
        if (!asked)
            return;
        mode = *asked;
    }
    // With 10 stored and 4 generated shortcuts, Append gives 14 and Replace 4. The result is built
    // in a copy, so a refusal below leaves the store as it was.
    std::vector<Shortcut> all = mode == ApplyMode::Replace ? std::vector<Shortcut>() : store_.settings.shortcuts;
    all.insert(all.end(), generated.begin(), generated.end());
    // A text returned here is the reason for refusing the list; it has to be checked before the
    // patch.
    if (const std::string past = pastKeptShortcuts(all); !past.empty()) {
        showWarning(QString::fromStdString(past), QStringLiteral("Kavren"));
        return;
    }
    store_.patchSettings([&](AppSettings& settings) { settings.shortcuts = std::move(all); });
    showToast(chosen.name + QStringLiteral(" applied"), kToastMs);
}

void ShortcutTemplatesDialog::importFile()
{
    importTemplate(this, importers_, [this](const QString& name) {
        rebuild(name);
        // rebuild blocks the list's signals and "Display as" reports only a changed kind, so a
        // template of the same kind would otherwise keep the old picture.
        redraw();
    });
}

// Exports with the kind now shown, which may differ from the template's own.
void ShortcutTemplatesDialog::exportSelected() { exportTemplate(this, selected(), displayAs->currentText()); }

void ShortcutTemplatesDialog::saveGraphic()
{
    const QString path = askSaveFileName(this, QStringLiteral("Save Graphic"),
                                         selected().name + QStringLiteral(".png"),
                                         QStringLiteral("PNG Image (*.png)"));
    if (path.isEmpty())
        return;
    // Encoded and written beside the GUI thread; a failure says nothing.
    QThreadPool::globalInstance()->start([path, picture = picture_] {
        // The worker owns its own QImage and path and does not touch the dialog, which may close
        // or redraw meanwhile. The toast is queued to qApp so that it runs on the GUI thread.
        if (picture.save(path, "PNG"))
            QMetaObject::invokeMethod(
                qApp, [] { showToast(QStringLiteral("Graphic saved"), kToastMs); }, Qt::QueuedConnection);
    });
}

void showShortcutTemplates(QWidget* parent, Store& store, const ShortcutImporterRegistry& importers)
{
    ShortcutTemplatesDialog dialog(parent, store, importers);
    dialog.exec();
}

}  // namespace kvn
