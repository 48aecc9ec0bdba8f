// The Title Editor window: opening per input, its layout, the refresh that
// mirrors the input's title state into the controls by signatures, the
// template list and the countdown display.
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

constexpr int kClockTickMs = 150;
constexpr QChar kRecord(30);
const char* const kLiveOn = "QPushButton{background:#006400;border:1px solid #189618;color:#fff;font-weight:bold;"
                            "letter-spacing:1px;}";
const char* const kLiveOff = "QPushButton{background:#3A434D;border:1px solid #4A5562;color:#8A939C;"
                             "font-weight:bold;letter-spacing:1px;}";
const char* const kCountdownStyle = "font-family: Menlo, Consolas, monospace;";

struct GroupEntry {
    const char* caption;
    const char* group;
    const char* noun;  // in "This template has no %1 fields."
};
constexpr GroupEntry kGroups[] = {{"Text", "Text", "text"}, {"Images", "Image", "image"}, {"Color", "Color", "colour"}};

struct CatalogueEntry {
    std::string id, name, category;
};

// The registered templates in catalogue order. Unlike templateThumbnails it
// reads no folder: the refresh runs on every store change, on the GUI thread.
std::vector<CatalogueEntry> catalogue()
{
    titles::loadBundledTitles();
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
    QPointer<TitleEditor>& entry = titleEditors()[inputKey];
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
    build();
    refresh();
    connect(&store, &Store::changed, this, [this] { refresh(); });
    clockTimer.setInterval(kClockTickMs);
    connect(&clockTimer, &QTimer::timeout, this, [this] { tickClock(); });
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
    engine.tryExecute(makeFunctionCall(function, inputKey, value));
}

// ---- Layout

void TitleEditor::build()
{
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildLeftColumn());
    auto* main = new QWidget(body);
    auto* mainBox = new QVBoxLayout(main);
    mainBox->setContentsMargins(0, 0, 0, 0);
    mainBox->setSpacing(0);
    mainBox->addWidget(buildToolBar());
    auto* work = new QHBoxLayout;
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    work->addWidget(buildEditingColumn(), 1);
    work->addWidget(buildPresetsColumn());
    mainBox->addLayout(work, 1);
    row->addWidget(main, 1);
    bodyLayout->addLayout(row, 1);
}

QWidget* TitleEditor::buildLeftColumn()
{
    auto* left = new QWidget(body);
    left->setObjectName(QStringLiteral("teLeft"));
    left->setFixedWidth(200);
    left->setStyleSheet(QStringLiteral("QWidget#teLeft{border-right:1px solid #2E353D;}"));
    auto* box = new QVBoxLayout(left);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(6);
    auto* groups = new QHBoxLayout;
    groups->setSpacing(2);
    for (const GroupEntry& g : kGroups) {
        auto* b = new Btn(QString::fromLatin1(g.caption), {}, left);
        const QString key = QString::fromLatin1(g.group);
        connect(b, &QPushButton::clicked, this, [this, key] {
            group = key;
            fieldSignature.clear();
            refresh();
        });
        groups->addWidget(b, 1);
        groupButtons.emplace_back(key, b);
    }
    box->addLayout(groups);
    fieldList = new QListWidget(left);
    fieldList->setObjectName(QStringLiteral("teFields"));
    fieldList->setStyleSheet(QString::fromLatin1(titles::kEditorListStyle));
    box->addWidget(fieldList, 1);
    connect(fieldList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!refreshing && item)
            selectField(item->data(Qt::UserRole).toString().toStdString());
    });
    connect(fieldList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!refreshing)
            setFieldVisible(item->data(Qt::UserRole).toString().toStdString(), item->checkState() == Qt::Checked);
    });
    updateButton = new Btn(QStringLiteral("Update"), {}, left);
    updateButton->setStyleSheet(QStringLiteral("QPushButton{background:#006400;border-color:#189618;color:#fff;"
                                               "min-height:24px;} QPushButton:disabled{background:#1E3A1E;"
                                               "color:#6C8A6C;}"));
    connect(updateButton, &QPushButton::clicked, this, [this] { applyDraft(); });
    box->addWidget(updateButton);
    liveButton = new QPushButton(QStringLiteral("Live"), left);
    liveButton->setFixedHeight(30);
    liveButton->setFocusPolicy(Qt::NoFocus);
    liveButton->setToolTip(QStringLiteral("Live: changes are applied immediately (click to toggle)"));
    connect(liveButton, &QPushButton::clicked, this, [this] {
        if (!live)
            applyDraft();
        live = !live;
        refresh();
    });
    box->addWidget(liveButton);
    return left;
}

QToolButton* TitleEditor::addToolButton(const QString& icon, const QString& tip, std::function<void()> action,
                                        bool checkable)
{
    auto* b = new QToolButton(toolBar);
    b->setIcon(titles::toolIcon(icon, QColor("#FFFFFF"), 16));
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(30, 26);
    b->setToolTip(tip);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    if (action)
        connect(b, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
    toolRow->addWidget(b);
    return b;
}

QWidget* TitleEditor::buildToolBar()
{
    toolBar = new QWidget(body);
    toolBar->setObjectName(QStringLiteral("teBar"));
    toolBar->setFixedHeight(34);
    toolBar->setStyleSheet(QStringLiteral(
        "QWidget#teBar{background:#0A0F14;} QToolButton{background:transparent;border:1px solid transparent;"
        "padding:0;min-height:0;}QToolButton:hover{background:#2F3740;border-color:#3E4854;} "
        "QToolButton:checked{background:#006400;border-color:#189618;}"));
    toolRow = new QHBoxLayout(toolBar);
    toolRow->setContentsMargins(8, 0, 8, 0);
    toolRow->setSpacing(4);
    addToolButton(QStringLiteral("font"), QStringLiteral("Font"), [this] { fontDlg(); }, false);
    addToolButton(QStringLiteral("smaller"), QStringLiteral("Decrease font size"), [this] { bumpSize(-1); }, false);
    addToolButton(QStringLiteral("bigger"), QStringLiteral("Increase font size"), [this] { bumpSize(1); }, false);
    addToolButton(QStringLiteral("palette"), QStringLiteral("Text colour"), [this] { colourDlg(); }, false);
    QToolButton* clock = addToolButton(QStringLiteral("clock"), QStringLiteral("Insert clock"), {}, false);
    connect(clock, &QToolButton::clicked, this, [this, clock] { showClockMenu(*this, clock); });
    dataSourceButton = addToolButton(QStringLiteral("database"), QStringLiteral("Data Source"), [this] {
        if (const TitleField* field = currentField())
            dataSourceDialog(this, store, inputKey, field->name);
        refresh();
    }, true);
    spellButton = addToolButton(QStringLiteral("spell"), QStringLiteral("Spelling"), [this] {
        spelling = !spelling;
        spellButton->setChecked(spelling);
        highlighter->enabled = spelling;
        highlighter->rehighlight();
    }, true);
    // No spell checker exists on this system (misspelledRanges is always empty).
    spellButton->setEnabled(false);
    spellButton->setToolTip(
        QStringLiteral("Spell checking uses the macOS spell checker and is not available on this system"));
    toolRow->addStretch(1);
    auto* label = new QLabel(QStringLiteral("Template"), toolBar);
    label->setStyleSheet(QStringLiteral("color:#8A939C;"));
    toolRow->addWidget(label);
    templateList = new QComboBox(toolBar);
    templateList->setObjectName(QStringLiteral("teTemplates"));
    templateList->setFixedWidth(250);
    templateList->setMaxVisibleItems(30);
    connect(templateList, &QComboBox::activated, this, [this](int index) {
        const std::string id = templateList->itemData(index, Qt::UserRole).toString().toStdString();
        if (!id.empty())
            switchTemplate(id);
    });
    toolRow->addWidget(templateList);
    return toolBar;
}

void TitleEditor::addCountdownButton(const QString& icon, const QColor& colour, const QString& tip,
                                     const char* function)
{
    auto* b = new QPushButton(clockRow);
    b->setFixedSize(26, 22);
    b->setIcon(titles::toolIcon(icon, colour, 13));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("padding:0;"));
    connect(b, &QPushButton::clicked, this, [this, function] { run(function); });
    countdownRow->addWidget(b);
}

QWidget* TitleEditor::buildEditingColumn()
{
    auto* column = new QWidget(body);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(8);
    pages = new QStackedWidget(column);

    textBox = new QPlainTextEdit(pages);
    textBox->setObjectName(QStringLiteral("teText"));
    QFont font = textBox->font();
    font.setPixelSize(14);
    textBox->setFont(font);
    textBox->setMinimumHeight(120);
    highlighter = new SpellHighlighter(textBox->document());
    connect(textBox, &QPlainTextEdit::textChanged, this, [this] {
        if (refreshing)
            return;
        if (const TitleField* field = currentField())
            setValue(field->name, textBox->toPlainText().toStdString());
    });
    pages->addWidget(textBox);

    auto* picture = new QWidget(pages);
    auto* pictureBox = new QVBoxLayout(picture);
    pictureBox->setContentsMargins(0, 0, 0, 0);
    pictureBox->setSpacing(8);
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(6);
    pathEdit = new QLineEdit(picture);
    pathEdit->setObjectName(QStringLiteral("tePath"));
    pathEdit->setPlaceholderText(QStringLiteral("Image file or URL"));
    connect(pathEdit, &QLineEdit::editingFinished, this, [this] { commitImagePath(); });
    pathRow->addWidget(pathEdit, 1);
    auto* browse = new Btn(QStringLiteral("Browse"), {}, picture);
    connect(browse, &QPushButton::clicked, this, [this] { browseImage(); });
    pathRow->addWidget(browse);
    auto* clear = new Btn(QStringLiteral("Clear"), {}, picture);
    connect(clear, &QPushButton::clicked, this, [this] {
        if (const TitleField* field = currentField())
            setValue(field->name, {});
    });
    pathRow->addWidget(clear);
    pictureBox->addLayout(pathRow);
    picturePreview = new QLabel(picture);
    picturePreview->setObjectName(QStringLiteral("tePicture"));
    picturePreview->setAlignment(Qt::AlignCenter);
    picturePreview->setMinimumHeight(120);
    picturePreview->setStyleSheet(QStringLiteral("background:#FFFFFF;color:#666666;border:1px solid #7A7A7A;"));
    pictureBox->addWidget(picturePreview, 1);
    pages->addWidget(picture);

    auto* colour = new QWidget(pages);
    auto* colourBox = new QHBoxLayout(colour);
    colourBox->setContentsMargins(0, 0, 0, 0);
    colourBox->setSpacing(8);
    bigSwatch = new titles::Swatch(colour, 90, 60);
    bigSwatch->onChange = [this](const QColor& c) {
        if (const TitleField* field = currentField())
            setValue(field->name, colourText(c).toStdString());
    };
    colourBox->addWidget(bigSwatch, 0, Qt::AlignTop);
    auto* colourColumn = new QVBoxLayout;
    colourColumn->setSpacing(6);
    colourEdit = new QLineEdit(colour);
    colourEdit->setObjectName(QStringLiteral("teColour"));
    colourEdit->setFixedWidth(110);
    connect(colourEdit, &QLineEdit::editingFinished, this, [this] { commitColourText(); });
    colourColumn->addWidget(colourEdit);
    auto* pick = new Btn(QStringLiteral("Color"), {}, colour);
    pick->setIcon(titles::toolIcon(QStringLiteral("palette"), QColor("#FFFFFF"), 16));
    connect(pick, &QPushButton::clicked, bigSwatch, &QPushButton::click);
    colourColumn->addWidget(pick);
    colourColumn->addStretch(1);
    colourBox->addLayout(colourColumn);
    colourBox->addStretch(1);
    pages->addWidget(colour);

    messageLabel = new QLabel(pages);
    messageLabel->setStyleSheet(QStringLiteral("color:#8A939C;padding:20px;"));
    messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pages->addWidget(messageLabel);
    box->addWidget(pages, 1);

    clockRow = new QWidget(column);
    countdownRow = new QHBoxLayout(clockRow);
    countdownRow->setContentsMargins(0, 0, 0, 0);
    countdownRow->setSpacing(6);
    textSwatch = new titles::Swatch(clockRow, 26, 20);
    textSwatch->setToolTip(QStringLiteral("Text colour"));
    textSwatch->onChange = [this](const QColor& c) { setTextColour(c); };
    countdownRow->addWidget(textSwatch);
    auto* clocks = new Btn(QStringLiteral("Clocks \u25BE"), {}, clockRow);
    connect(clocks, &QPushButton::clicked, this, [this, clocks] { showClockMenu(*this, clocks); });
    countdownRow->addWidget(clocks);
    auto* countdown = new QLabel(QStringLiteral("Countdown"), clockRow);
    countdown->setContentsMargins(8, 0, 0, 0);
    countdownRow->addWidget(countdown);
    addCountdownButton(QStringLiteral("play"), QColor("#3D8BFF"), QStringLiteral("Start"), "StartCountdown");
    addCountdownButton(QStringLiteral("pause"), QColor("#3D8BFF"), QStringLiteral("Pause"), "PauseCountdown");
    addCountdownButton(QStringLiteral("stop"), QColor("#E03A3A"), QStringLiteral("Stop"), "StopCountdown");
    auto* settings = new Btn(QStringLiteral("Settings"), {}, clockRow);
    connect(settings, &QPushButton::clicked, this, [this] { countdownSettings(this, store, inputKey); });
    countdownRow->addWidget(settings);
    countdownLabel = new QLabel(clockRow);
    countdownLabel->setObjectName(QStringLiteral("teCountdown"));
    countdownLabel->setStyleSheet(QString::fromLatin1(kCountdownStyle));
    countdownLabel->setContentsMargins(6, 0, 0, 0);
    countdownRow->addWidget(countdownLabel);
    countdownRow->addStretch(1);
    box->addWidget(clockRow);

    statusLine = new QLabel(column);
    statusLine->setObjectName(QStringLiteral("teStatus"));
    statusLine->setStyleSheet(QStringLiteral("color:#8A939C;font-size:10px;"));
    statusLine->setMinimumHeight(14);
    box->addWidget(statusLine);
    return column;
}

// ---- Refresh

bool TitleEditor::hasOpenChildWindow() const
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            for (QObject* up = window->parent(); up; up = up->parent())
                if (up == this)
                    return true;
    return false;
}

void TitleEditor::refresh()
{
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
    refreshing = true;
    const std::string name = titles::templateName(gt.templateId);
    setWindowTitle(QStringLiteral("Title Editor: ") + QString::fromStdString(name.empty() ? gt.templateId : name));
    for (auto& [key, button] : groupButtons)
        button->setOn(key == group);
    const std::vector<const TitleField*> fields = groupFields(group);
    const TitleField* current = currentField();
    refreshFieldList(fields, current);
    refreshPage(current);
    clockRow->setVisible(group == QLatin1String("Text") && current);
    if (const TitleField* text = textField()) {
        const QColor colour = effectiveColour(*text, textDefaults(text->name));
        if (textSwatch->color() != colour)
            textSwatch->setColor(colour);
    }
    dataSourceButton->setChecked(current && current->dataSource);
    dataSourceButton->setEnabled(current);
    spellButton->setChecked(spelling);
    statusLine->setText(statusText(current));
    updateButton->setVisible(!live);
    updateButton->setEnabled(!draft.empty());
    const QString liveStyle = QString::fromLatin1(live ? kLiveOn : kLiveOff);
    if (liveButton->styleSheet() != liveStyle)
        liveButton->setStyleSheet(liveStyle);
    refreshTemplateList(gt);
    refreshPresets(gt);
    tickClock();
    refreshing = false;
}

void TitleEditor::refreshFieldList(const std::vector<const TitleField*>& fields, const TitleField* current)
{
    const bool colours = group == QLatin1String("Color");
    std::string signature;
    for (const TitleField* f : fields) {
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
    int row = -1;
    for (int i = 0; i < fieldList->count(); ++i)
        if (fieldList->item(i)->data(Qt::UserRole).toString().toStdString() == current->name)
            row = i;
    if (row >= 0 && fieldList->currentRow() != row)
        fieldList->setCurrentRow(row);
}

void TitleEditor::refreshPage(const TitleField* current)
{
    if (!current) {
        pages->setCurrentIndex(3);
        const char* noun = "colour";
        for (const GroupEntry& g : kGroups)
            if (group == QLatin1String(g.group))
                noun = g.noun;
        messageLabel->setText(QStringLiteral("This template has no %1 fields.").arg(QLatin1String(noun)));
        return;
    }
    const QString value = QString::fromStdString(displayValue(*current));
    if (group == QLatin1String("Text")) {
        pages->setCurrentIndex(0);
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
        if (!pathEdit->hasFocus() && pathEdit->text() != value)
            pathEdit->setText(value);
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
                const QSize bound = QSize(400, 220).boundedTo(image.size());
                picturePreview->setPixmap(
                    QPixmap::fromImage(image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            }
        }
    } else {
        pages->setCurrentIndex(2);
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
        QString source = QStringLiteral("?");
        for (const DataSource& s : store.state.dataSources)
            if (s.id == b.id)
                source = QString::fromStdString(s.name);
        parts << QStringLiteral("\u00B7 Data Source: %1 \u25B8 %2 (Row %3)")
                     .arg(source, QString::fromStdString(b.column), QString::fromStdString(b.row));
    }
    if (current && current->value.size() >= 3 && current->value.find("{0:") != std::string::npos)
        parts << QStringLiteral("\u00B7 Preview: ") +
                     QString::fromStdString(titles::expandDateTokens(current->value, QDateTime::currentDateTime()))
                         .left(40);
    return parts.join(QStringLiteral("  "));
}

void TitleEditor::refreshTemplateList(const TitleState& gt)
{
    const std::vector<CatalogueEntry> entries = catalogue();
    std::string signature = gt.templateId;
    for (const CatalogueEntry& t : entries)
        signature += char(30) + t.id + t.name;
    if (signature == templateSignature)
        return;
    templateSignature = signature;
    const QSignalBlocker block(templateList);
    auto* model = new QStandardItemModel(templateList);
    int current = -1;
    if (!titles::hasTemplate(gt.templateId)) {
        auto* item = new QStandardItem(QString::fromStdString(gt.templateId));
        item->setData(QString::fromStdString(gt.templateId), Qt::UserRole);
        model->appendRow(item);
        current = 0;
    }
    for (const std::string& category : titles::categoryOrder()) {
        bool header = false;
        for (const CatalogueEntry& t : entries) {
            if (t.category != category)
                continue;
            if (!header) {
                auto* head = new QStandardItem(QString::fromStdString(category));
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
    if (!gt || clockRow->isHidden())
        return;
    const TitleCountdown& k = gt->countdown;
    countdownLabel->setText(QString::fromStdString(titles::clockText(k, titles::clockMs())));
    const char* colour = !k.running ? "#8A939C" : k.paused ? "#E8A33A" : "#3CC83C";
    const QString style = QString::fromLatin1(kCountdownStyle).chopped(1) + QStringLiteral("; color:") +
                          QLatin1String(colour) + QLatin1Char(';');
    if (countdownLabel->styleSheet() != style)
        countdownLabel->setStyleSheet(style);
}

void TitleEditor::insertText(const QString& text)
{
    if (group != QLatin1String("Text")) {
        group = QStringLiteral("Text");
        fieldSignature.clear();
        refresh();
    }
    if (!currentField())
        return;
    textBox->setFocus();
    textBox->insertPlainText(text);
}

}  // namespace kvn
