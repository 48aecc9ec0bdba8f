// The Title Editor window: opening per input, the refresh that mirrors
// the input's title state into the controls by signatures, the template
// list and the countdown display.
#include "titles/editor/title_editor.h"

#include "engine/engine.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "render/view_kind.h"
#include "titles/draw_ctx.h"
#include "titles/editor/clock_dialogs.h"
#include "titles/editor/editor_look.h"
#include "titles/editor/binding_dialog.h"
#include "titles/editor/font_dialog.h"
#include "titles/editor/open_title_editor.h"
#include "titles/editor/title_fields.h"
#include "titles/field_text.h"
#include "titles/image_cache.h"
#include "titles/text_style.h"
#include "titles/title_files.h"
#include "titles/title_services.h"
#include "titles/templates.h"
#include "titles/title_source.h"
#include "titles/tool_widgets.h"
#include "ui/kit/buttons.h"
#include "ui/monitor/monitor_view.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kvn {
namespace {

// Store changes and a 150 ms timer drive this window. Each pass of refresh() finds the input again
// by key and writes the controls from what it finds, so no pointer into the store is kept between
// passes. Lists and the picture are rebuilt only when a remembered signature or key differs from a
// new one, so whatever they display has to be part of that text. The timer moves the countdown and
// picks up pictures that arrive between store changes. Opening goes through one shared map, so a
// second request for an input raises the window it already has.
constexpr int kClockTickMs = 150;
const char* const kLiveOn = "QPushButton{background:#006400;border:1px solid #189618;color:#fff;font-weight:bold;"
                            "letter-spacing:1px;}";
const char* const kLiveOff = "QPushButton{background:#3A434D;border:1px solid #4A5562;color:#8A939C;"
                             "font-weight:bold;letter-spacing:1px;}";

// Holds copies of the strings, so the list stays usable after the template lock is released and
// the templates change.
struct CatalogueEntry {
    std::string id, name, category;
};

// The registered templates in catalogue order. Unlike templateThumbnails it
// reads no folder: the refresh runs on every store change, on the GUI thread.
std::vector<CatalogueEntry> catalogue()
{
    titles::loadBundledTitles();
    // Held until the return, because the registered templates are both counted and walked here.
    std::lock_guard lock(titles::templateLock());
    std::vector<CatalogueEntry> out;
    out.reserve(titles::allTemplates().size());
    for (const titles::TplPtr& t : titles::allTemplates())
        out.push_back({t->id, t->name, t->category});
    return out;
}

}  // namespace

std::map<std::string, QPointer<TitleEditor>>& titleEditors()
{
    // Created on the first call and handed out by reference, so all callers work on the same
    // entries.
    static std::map<std::string, QPointer<TitleEditor>> editors;
    return editors;
}

QWidget* openTitleEditor(Engine& engine, const std::string& inputKey)
{
    const InputState* input = engine.store().inputByKey(inputKey);
    if (!input)
        return nullptr;
    if (!input->gt) {
        showToast(QString::fromStdString(input->title) + QStringLiteral(" is not a title"), 2500);
        return nullptr;
    }
    // operator[] adds a null entry for a key seen for the first time. The reference stays valid
    // while the constructor runs, since inserting into a std::map moves no other entry.
    QPointer<TitleEditor>& entry = titleEditors()[inputKey];
    // The QPointer turns null by itself once the editor is destroyed, so a closed editor falls
    // through and is created anew in the same slot.
    if (entry) {
        entry->show();
        entry->raise();
        entry->activateWindow();
        return entry;
    }
    entry = new TitleEditor(engine, inputKey);
    entry->show();
    entry->raise();
    return entry;
}

TitleEditor::TitleEditor(Engine& engine_, const std::string& key)
    : Window(QStringLiteral("Title Editor"), 900, 600, mainWindow(), true), engine(engine_),
      store(engine_.store()), inputKey(key)
{
    hideFooter();
    setMinimumSize(760, 480);
    // The controls must exist before the first refresh(), which writes to them without null
    // checks.
    build();
    refresh();
    connect(&store, &Store::changed, this, [this] { refresh(); });
    clockTimer.setInterval(kClockTickMs);
    // The preview key ends in "|" and the image generation it was made with. A key ending in "|7"
    // no longer matches once the generation is 8, and only then is the page refreshed from here.
    connect(&clockTimer, &QTimer::timeout, this, [this] {
        tickClock();
        // A picture read beside the GUI thread shows once it has arrived.
        if (group == QLatin1String("Image") && !previewKey.endsWith(u'|' + QString::number(titles::imageGeneration())))
            refreshPage(currentField());
    });
    clockTimer.start();
}

TitleEditor::~TitleEditor()
{
    // A line edit losing the focus while the children go would commit into
    // an editor that is already gone.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

std::string TitleEditor::currentTemplateId() const
{
    const TitleState* gt = state();
    return gt ? gt->templateId : std::string();
}

void TitleEditor::run(const char* function, const std::string& value)
{
    // The result is dropped, so a caller cannot tell from here whether the function ran.
    engine.tryExecute(makeFunctionCall(function, inputKey, value));
}

// ---- Refresh

bool TitleEditor::hasOpenChildWindow() const
{
    // A dialog or menu is a top-level window of its own, so it is recognised by walking up its
    // parents until this editor turns up. Nested dialogs are found the same way.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            for (QObject* up = window->parent(); up; up = up->parent())
                if (up == this)
                    return true;
    return false;
}

void TitleEditor::refresh()
{
    // Looked up anew on each pass, because the input may have been removed or lost its title state
    // since the last one.
    const InputState* input = store.inputByKey(inputKey);
    if (!input || !input->gt) {
        // A dialog or menu of this editor runs its own loop on the stack:
        // deleting the editor now would delete it under that loop.
        if (hasOpenChildWindow())
            QTimer::singleShot(100, this, [this] { refresh(); });
        else
            close();
        return;
    }
    const TitleState& gt = *input->gt;
    // Raised only after the early return above, so a pass that finds no title does not leave it
    // set.
    refreshing = true;
    const std::string name = titles::templateName(gt.templateId);
    setWindowTitle(QStringLiteral("Title Editor: ") + QString::fromStdString(name.empty() ? gt.templateId : name));
    for (auto& [key, button] : groupButtons)
        button->setOn(key == group);
    // These pointers lead into the store and are good only until the next patch, so they are used
    // within this pass and not kept.
    const std::vector<const TitleField*> fields = groupFields(group);
    const TitleField* current = currentField();
    refreshFieldList(fields, current);
    refreshPage(current);
    clockRow->setVisible(group == QLatin1String("Text") && current);
    // The swatch follows the chosen text field even while the Image or Color group is shown.
    if (const TitleField* text = textField()) {
        const QColor colour = effectiveColour(*text, textDefaults(text->name));
        if (textSwatch->color() != colour)
            textSwatch->setColor(colour);
    }
    dataSourceButton->setChecked(current && current->dataSource);
    dataSourceButton->setEnabled(current);
    spellButton->setChecked(spelling);
    statusLine->setText(statusText(current));
    // With Live on, values go straight to the store and there is nothing to update. With Live off,
    // the button works once the draft holds at least one value.
    updateButton->setVisible(!live);
    updateButton->setEnabled(!draft.empty());
    const QString liveStyle = QString::fromLatin1(live ? kLiveOn : kLiveOff);
    // Setting a style sheet makes Qt restyle the widget even if the text is the same, hence the
    // comparison on a path that runs at every store change.
    if (liveButton->styleSheet() != liveStyle)
        liveButton->setStyleSheet(liveStyle);
    refreshTemplateList(gt);
    refreshPresets(gt);
    tickClock();
    refreshing = false;
}

void TitleEditor::refreshFieldList(const std::vector<const TitleField*>& fields, const TitleField* current)
{
    // Only the Color group draws its values in the list, as chips. Leaving values out for the
    // other groups keeps typing in a text field from rebuilding the list at each change.
    const bool colours = group == QLatin1String("Color");
    std::string signature;
    for (const TitleField* f : fields) {
        // A visible field "Title.Text" without a data source adds "Title.Text1-". The separator
        // below keeps neighbouring fields from running together.
        signature += f->name + (f->visible ? "1" : "0") + (f->dataSource ? "D" : "-");
        if (colours)
            signature += displayValue(*f);
        signature += char(30);
    }
    if (signature != fieldSignature) {
        fieldSignature = signature;
        fieldList->clear();
        for (const TitleField* f : fields) {
            const QString name = QString::fromStdString(f->name);
            auto* item = new QListWidgetItem(f->dataSource ? name + QStringLiteral("  \u26C1") : name);
            // The plain name is kept apart from the shown text, which may carry the data source
            // sign. Finding the row again below relies on it.
            item->setData(Qt::UserRole, name);
            item->setToolTip(name);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(f->visible ? Qt::Checked : Qt::Unchecked);
            if (colours) {
                QPixmap chip(12, 12);
                chip.fill(titles::parseColour(displayValue(*f), Qt::white));
                QPainter p(&chip);
                p.setPen(Qt::black);
                p.drawRect(0, 0, 11, 11);
                item->setIcon(QIcon(chip));
            }
            fieldList->addItem(item);
        }
    }
    if (!current)
        return;
    // Clearing the list also loses its current row, so the row is searched by name on each pass,
    // rebuilt or not.
    int row = -1;
    for (int i = 0; i < fieldList->count(); ++i)
        if (fieldList->item(i)->data(Qt::UserRole).toString().toStdString() == current->name)
            row = i;
    // Moving only on a real difference avoids needless row change signals.
    if (row >= 0 && fieldList->currentRow() != row)
        fieldList->setCurrentRow(row);
}

void TitleEditor::refreshPage(const TitleField* current)
{
    if (!current) {
        // The page numbers used here are 0 for text, 1 for image, 2 for colour and 3 for the
        // message. They must match the order in which the pages were added to the stack.
        pages->setCurrentIndex(3);
        const char* noun = "colour";
        for (const titles::EditorGroup& g : titles::kEditorGroups)
            if (group == QLatin1String(g.type))
                noun = g.noun;
        messageLabel->setText(QStringLiteral("This template has no %1 fields.").arg(QLatin1String(noun)));
        return;
    }
    // This is the pending value when Live is off and the draft has one, so a refresh does not put
    // the stored value back over an edit.
    const QString value = QString::fromStdString(displayValue(*current));
    if (group == QLatin1String("Text")) {
        pages->setCurrentIndex(0);
        // setPlainText resets the caret and the undo history, so it runs only when the text
        // differs. The caret is then put back, clamped to the new length: at 10 before a 4
        // character value, it lands at 4.
        if (textBox->toPlainText() != value) {
            QTextCursor cursor = textBox->textCursor();
            const int at = cursor.position();
            textBox->setPlainText(value);
            cursor = textBox->textCursor();
            cursor.setPosition(std::min(at, int(value.size())));
            textBox->setTextCursor(cursor);
        }
    } else if (group == QLatin1String("Image")) {
        pages->setCurrentIndex(1);
        // While the box has the focus the user may be typing a path, which a refresh must not
        // overwrite.
        if (!pathEdit->hasFocus() && pathEdit->text() != value)
            pathEdit->setText(value);
        // The generation is part of the key so that the same path is tried again after images have
        // arrived. Without it, a picture that was not ready the first time would stay missing.
        const QString key = value + QLatin1Char('|') + QString::number(titles::imageGeneration());
        if (key != previewKey) {
            previewKey = key;
            const titles::TplPtr tpl = titles::findTemplate(currentTemplateId());
            const QImage image =
                value.isEmpty() ? QImage() : titles::loadImage(value, tpl ? tpl->dir : QString(), QSize(400, 220));
            if (image.isNull()) {
                picturePreview->setPixmap({});
                picturePreview->setText(value.isEmpty() ? QStringLiteral("No image")
                                                        : QStringLiteral("Unable to load image"));
            } else {
                // Bounding by the image's own size means pictures are shrunk but not enlarged. An
                // image of 1600x400 is shown at 400x100, one of 100x50 stays as it is.
                const QSize bound = QSize(400, 220).boundedTo(image.size());
                picturePreview->setPixmap(
                    QPixmap::fromImage(image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            }
        }
    } else {
        pages->setCurrentIndex(2);
        // Text that cannot be read as a colour shows as white, while the edit box still shows the
        // text itself.
        const QColor colour = titles::parseColour(value.toStdString(), Qt::white);
        if (bigSwatch->color() != colour)
            bigSwatch->setColor(colour);
        if (!colourEdit->hasFocus() && colourEdit->text() != value)
            colourEdit->setText(value);
    }
}

QString TitleEditor::statusText(const TitleField* current) const
{
    QStringList parts;
    if (group == QLatin1String("Text") && current) {
        // Describes the style in effect, so values the field leaves to its template are shown too.
        const FontValue f = effectiveFont(*current, textDefaults(current->name));
        QString font = QString::fromStdString(f.family) + QStringLiteral(", ") + weightName(QString::fromStdString(f.weight));
        if (f.style != "Normal")
            font += QStringLiteral(", ") + QString::fromStdString(f.style);
        font += QStringLiteral(", ") + titles::sizeText(f.size);
        if (f.underline)
            font += QStringLiteral(", Underline");
        if (f.strikethrough)
            font += QStringLiteral(", Strikethrough");
        parts << font;
    }
    if (current && current->dataSource) {
        const DataSourceBinding& b = *current->dataSource;
        // Remains when no data source in the store has the bound id, so a binding whose source is
        // gone is still visible.
        QString source = QStringLiteral("?");
        for (const DataSource& s : store.state.dataSources)
            if (s.id == b.id)
                source = QString::fromStdString(s.name);
        parts << QStringLiteral("\u00B7 Data Source: %1 \u25B8 %2 (Row %3)")
                     .arg(source, QString::fromStdString(b.column), QString::fromStdString(b.row));
    }
    // Only values with a date token get a preview. It is expanded with the current time and cut to
    // 40 characters to keep the line short.
    if (current && current->value.size() >= 3 && current->value.find("{0:") != std::string::npos)
        parts << QStringLiteral("\u00B7 Preview: ") +
                     QString::fromStdString(titles::expandDateTokens(current->value, QDateTime::currentDateTime()))
                         .left(40);
    return parts.join(QStringLiteral("  "));
}

void TitleEditor::refreshTemplateList(const TitleState& gt)
{
    const std::vector<CatalogueEntry> entries = catalogue();
    // The current template id comes first, so switching templates rebuilds the list and moves its
    // selection even though the entries are the same.
    std::string signature = gt.templateId;
    for (const CatalogueEntry& t : entries)
        signature += char(30) + t.id + t.name;
    if (signature == templateSignature)
        return;
    templateSignature = signature;
    // Replacing the model and setting the index would emit index changes, as if the user had
    // picked a template.
    const QSignalBlocker block(templateList);
    auto* model = new QStandardItemModel(templateList);
    int current = -1;
    // A title may name a template that is not registered. Its id then becomes row 0, so the box
    // still shows what the title uses.
    if (!titles::hasTemplate(gt.templateId)) {
        auto* item = new QStandardItem(QString::fromStdString(gt.templateId));
        item->setData(QString::fromStdString(gt.templateId), Qt::UserRole);
        model->appendRow(item);
        current = 0;
    }
    for (const std::string& category : titles::categoryOrder()) {
        // The heading is added with the first template found, so a category without templates
        // leaves no empty heading.
        bool header = false;
        for (const CatalogueEntry& t : entries) {
            if (t.category != category)
                continue;
            if (!header) {
                auto* head = new QStandardItem(QString::fromStdString(category));
                // Without flags the heading can be neither selected nor enabled, so the user
                // cannot choose it as a template.
                head->setFlags(Qt::NoItemFlags);
                QFont bold = head->font();
                bold.setWeight(QFont::Bold);
                head->setFont(bold);
                head->setData(QString(), Qt::UserRole);
                model->appendRow(head);
                header = true;
            }
            auto* item = new QStandardItem(QStringLiteral("    ") + QString::fromStdString(t.name));
            item->setData(QString::fromStdString(t.id), Qt::UserRole);
            // The row count before appending is the row this item will get: with a heading in row
            // 0, the first template gets 1.
            if (t.id == gt.templateId)
                current = model->rowCount();
            model->appendRow(item);
        }
    }
    templateList->setModel(model);  // deletes the model it had made before
    if (current >= 0)
        templateList->setCurrentIndex(current);
}

void TitleEditor::tickClock()
{
    const TitleState* gt = state();
    // isHidden() reports only an explicit hide. isVisible() would also be false during the
    // constructor's refresh, which runs before the window is shown.
    if (!gt || clockRow->isHidden())
        return;
    const TitleCountdown& k = gt->countdown;
    countdownLabel->setText(QString::fromStdString(titles::clockText(k, titles::clockMs())));
    // Running is tested first, so a stopped clock is grey whatever its paused flag says; a paused
    // one is amber and a counting one green.
    const char* colour = !k.running ? "#8A939C" : k.paused ? "#E8A33A" : "#3CC83C";
    const QString style = QString::fromLatin1(titles::kCountdownStyle).chopped(1) + QStringLiteral("; color:") +
                          QLatin1String(colour) + QLatin1Char(';');
    if (countdownLabel->styleSheet() != style)
        countdownLabel->setStyleSheet(style);
}

void TitleEditor::insertText(const QString& text)
{
    // The text box belongs to the Text page, so the group is switched and refreshed first. This
    // also loads the chosen text field into the box before anything is inserted.
    if (group != QLatin1String("Text")) {
        group = QStringLiteral("Text");
        fieldSignature.clear();
        refresh();
    }
    // A template without text fields has nowhere to put the text, so the call ends after the
    // switch.
    if (!currentField())
        return;
    textBox->setFocus();
    // Goes in at the caret and replaces a selection, if there is one.
    textBox->insertPlainText(text);
}

}  // namespace kvn
