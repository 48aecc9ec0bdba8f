// The Source panel at the foot of the General tab: one section for the
// input's kind, chosen once by the kind's descriptor (its sourcePanel), and
// the media section with its playback bar and list editor. The other
// sections are in source_*.cpp.
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "model/function_call.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/media_time.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/settings_widgets.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace kvn {

namespace {

// Builds the group box for one input and fills it with the section its kind asks for; a play list
// kind gets a list editor below the playback bar. Playback commands go straight to the engine's
// running sources under inputKey, marks go out as named function calls, and changes to the list
// record go through edit. State returns through the functions given to onRefresh, which leave the
// seek bar and the speed box alone while the user is working them. The box needs its layout before
// a section builder runs, since the builders fetch it from there.
constexpr double kSpeeds[] = {0.0625, 0.125, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 4};

// The item a list input shows: its selected item's path while the index
// lies inside the list, else the source's own path.
QString currentFile(const InputState& in)
{
    // The sign is tested before the cast, because -1 as a size_t would be a huge number. With
    // three items, index 2 gives the last path, while 3 or -1 falls through to the source's own
    // path.
    if (in.list && in.selectedIndex >= 0 && std::size_t(in.selectedIndex) < in.list->items.size())
        return QString::fromStdString(in.list->items[std::size_t(in.selectedIndex)].path);
    return QString::fromStdString(in.source.path.value_or(std::string()));
}

// A mark at 0 is a real one at the very start and is shown as a time; any negative value means no
// mark and shows as a dash.
QString markText(double mark)
{
    return mark >= 0 ? formatMediaTime(mark) : QStringLiteral("-");
}

// For use inside edit: the list record is created on the first write, so callers can change it
// without testing for it. Code that must not create a record, such as Remove and the refresh
// functions, tests in.list itself.
ListState& listOf(InputState& in)
{
    if (!in.list)
        in.list = ListState{};
    return *in.list;
}

}  // namespace

QWidget* InputSettingsWindow::buildSource()
{
    using Section = void (InputSettingsWindow::*)(QGroupBox*);
    struct SectionRow {
        SourcePanel panel;
        Section build;
    };
    // A kind's panel value needs a row here to get a section; without one the search below finds
    // nothing and the box stays hidden.
    static constexpr SectionRow kSections[] = {
        {SourcePanel::Media, &InputSettingsWindow::buildMediaSection},
        {SourcePanel::Colour, &InputSettingsWindow::buildColourSection},
        {SourcePanel::Picture, &InputSettingsWindow::buildPictureSection},
        {SourcePanel::Title, &InputSettingsWindow::buildTitleSection},
        {SourcePanel::WebPage, &InputSettingsWindow::buildWebPageSection},
        {SourcePanel::Stream, &InputSettingsWindow::buildStreamSection},
        {SourcePanel::Capture, &InputSettingsWindow::buildCaptureSection},
        {SourcePanel::VideoDelay, &InputSettingsWindow::buildVideoDelaySection},
        {SourcePanel::Call, &InputSettingsWindow::buildCallSection},
        {SourcePanel::Replay, &InputSettingsWindow::buildReplayNote},
        {SourcePanel::Blank, &InputSettingsWindow::buildBlankNote},
    };

    auto* box = new QGroupBox;
    // Constructing the layout with the box as parent installs it there. The builders cast
    // box->layout() and use it at once, so this has to come before the table lookup.
    new QVBoxLayout(box);
    const InputState* current = input();
    // Without an input the type is an empty string, and it still goes through inputKind, so the
    // lookup has to give a usable descriptor for that too.
    const std::string type = current ? current->type : std::string();
    box->setTitle(QString::fromStdString(type));
    const SourcePanel panel = inputKind(type).sourcePanel;
    for (const SectionRow& row : kSections) {
        if (row.panel == panel) {
            (this->*row.build)(box);
            return box;
        }
    }
    // Reached when no row matches. The caller still gets a valid widget to place, just an
    // invisible one.
    box->hide();
    return box;
}

void InputSettingsWindow::buildMediaSection(QGroupBox* box)
{
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    const InputState* current = input();
    const bool isList = current && inputKind(current->type).role == InputRole::PlayList;

    auto* file = new QLineEdit(box);
    file->setReadOnly(true);
    auto* fileRow = hbox();
    fileRow->addWidget(rowLabel(isList ? QStringLiteral("Item") : QStringLiteral("File"), 70));
    fileRow->addWidget(file, 1);
    layout->addLayout(fileRow);

    auto* seek = new QSlider(Qt::Horizontal, box);
    seek->setRange(0, kSeekSteps);
    auto* time = new QLabel(QStringLiteral("00:00:00.00 / 00:00:00.00"), box);
    time->setStyleSheet(QStringLiteral("font-family:Menlo,Consolas,monospace;"));
    auto* seekRow = hbox();
    seekRow->addWidget(seek, 1);
    seekRow->addWidget(time);
    layout->addLayout(seekRow);
    // sliderMoved is tied to the handle being held down, so playback moving the bar does not cause
    // a seek. The duration is read afresh on each move, as the file may have changed since the
    // section was built, and a move for which seekTarget gives no value is dropped.
    connect(seek, &QSlider::sliderMoved, this, [this](int value) {
        const InputState* now = input();
        if (!now)
            return;
        if (const std::optional<double> target = seekTarget(value, now->duration))
            engine_.sources().seek(inputKey, *target);
    });

    auto* restart = new Btn({}, QStringLiteral("Restart"), box);
    restart->setIcon(makeIcon(QStringLiteral("prev"), Qt::black, 16));
    auto* playPause = new Btn({}, QStringLiteral("Play / Pause"), box);
    auto* loop = new QCheckBox(QStringLiteral("Loop"), box);
    auto* markIn = new QPushButton(QStringLiteral("Mark In"), box);
    auto* markOut = new QPushButton(QStringLiteral("Mark Out"), box);
    auto* markReset = new QPushButton(QStringLiteral("Reset Marks"), box);
    auto* speed = new QComboBox(box);
    // The number itself is stored as item data, so the handler and the refresh work with 0.0625
    // and never parse the text "0.0625x".
    for (const double factor : kSpeeds)
        speed->addItem(QStringLiteral("%1x").arg(QString::number(factor)), factor);
    speed->setCurrentIndex(5);  // 1x
    auto* transport = hbox();
    transport->addWidget(restart);
    transport->addWidget(playPause);
    transport->addWidget(loop);
    transport->addSpacing(10);
    transport->addWidget(markIn);
    transport->addWidget(markOut);
    transport->addWidget(markReset);
    transport->addStretch(1);
    transport->addWidget(new QLabel(QStringLiteral("Speed"), box));
    transport->addWidget(speed);
    layout->addLayout(transport);
    connect(restart, &QPushButton::clicked, this, [this] { engine_.sources().restart(inputKey); });
    connect(playPause, &QPushButton::clicked, this, [this] { engine_.sources().playPause(inputKey); });
    connect(loop, &QCheckBox::toggled, this, [this](bool on) { engine_.sources().setLoop(inputKey, on); });
    // The inner lambda keeps function as a bare pointer until the click. That works for the string
    // literals passed below, which live as long as the program; the characters of a temporary
    // string would be gone by then.
    const auto markButton = [this](QPushButton* button, const char* function) {
        connect(button, &QPushButton::clicked, this,
                [this, function] { engine_.tryExecute(makeFunctionCall(function, inputKey)); });
    };
    markButton(markIn, "MarkIn");
    markButton(markOut, "MarkOut");
    markButton(markReset, "MarkReset");
    // activated reports only choices made by the user, so selecting an entry in code does not send
    // a rate to the source.
    connect(speed, &QComboBox::activated, this,
            [this, speed](int index) { engine_.sources().setRate(inputKey, speed->itemData(index).toDouble()); });

    auto* marks = new QLabel(box);
    marks->setStyleSheet(QStringLiteral("color:#555;"));
    layout->addWidget(marks);

    if (isList)
        buildListEditor(box);

    // Captures by value, because the local widget pointers are gone by the time a refresh runs.
    onRefresh([=](const InputState& in) {
        const QString path = currentFile(in);
        showText(file, path);
        // While the handle is held, the bar belongs to the user; writing the playback position
        // would pull it out from under the mouse.
        if (!seek->isSliderDown()) {
            const QSignalBlocker blocker(seek);
            seek->setValue(seekBarValue(in.position, in.duration));
        }
        showText(time, formatMediaTime(in.position) + QStringLiteral(" / ") + formatMediaTime(in.duration));
        // The icon shows what a click will do, so a running input gets the pause icon.
        const QString icon = playState(in) == PlayState::Running ? QStringLiteral("pause") : QStringLiteral("play");
        // The property remembers the icon last set, so a new one is made only when the state flips
        // and not on each refresh.
        if (playPause->property("icon-name").toString() != icon) {
            playPause->setProperty("icon-name", icon);
            playPause->setIcon(makeIcon(icon, Qt::black, 16));
        }
        showChecked(loop, in.loop);
        showText(marks,
                 QStringLiteral("Mark In: %1   Mark Out: %2").arg(markText(in.markIn), markText(in.markOut)));
        // The offered speeds are exact in binary, so a lookup by equality finds them. A rate
        // outside the table, say 3, gives -1 and the box keeps its last entry. An open popup is
        // left alone so that the choice does not jump while the user is picking.
        const int rate = speed->findData(in.rate);
        if (rate >= 0 && rate != speed->currentIndex() && !speed->view()->isVisible()) {
            const QSignalBlocker blocker(speed);
            speed->setCurrentIndex(rate);
        }
    });
}

void InputSettingsWindow::buildListEditor(QGroupBox* box)
{
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    auto* items = new QListWidget(box);
    items->setMaximumHeight(140);
    layout->addWidget(items);
    auto* add = new QPushButton(QStringLiteral("Add"), box);
    auto* remove = new QPushButton(QStringLiteral("Remove"), box);
    auto* first = new QCheckBox(QStringLiteral("Auto Play First"), box);
    first->setToolTip(QStringLiteral("Start from the first item every time the list goes to the Output"));
    auto* next = new QCheckBox(QStringLiteral("Auto Play Next"), box);
    next->setToolTip(QStringLiteral("Play the next item when one ends (off: cue it and stop)"));
    auto* shuffle = new QCheckBox(QStringLiteral("Shuffle"), box);
    auto* row = hbox();
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch(1);
    row->addWidget(first);
    row->addWidget(next);
    row->addWidget(shuffle);
    layout->addLayout(row);

    // The item is selected before play, so that playback starts on the row just clicked.
    connect(items, &QListWidget::itemDoubleClicked, this, [this, items] {
        engine_.sources().selectIndex(inputKey, items->currentRow());
        engine_.sources().play(inputKey);
    });
    connect(add, &QPushButton::clicked, this, [this] {
        const QStringList chosen = QFileDialog::getOpenFileNames(this, QStringLiteral("Add"));
        // Applied after a cancel too: the list record then exists, empty.
        edit([chosen](InputState& in) {
            ListState& list = listOf(in);
            for (const QString& path : chosen)
                list.items.push_back(ListItem{.path = path.toStdString(), .enabled = true, .title = std::nullopt});
        });
    });
    connect(remove, &QPushButton::clicked, this, [this, items] {
        // The row is read at the click but checked against the list that edit hands in, which may
        // be shorter than the one on screen. With nothing selected currentRow is -1 and the edit
        // changes nothing.
        edit([row = items->currentRow()](InputState& in) {
            if (in.list && row >= 0 && std::size_t(row) < in.list->items.size())
                in.list->items.erase(in.list->items.begin() + row);
        });
    });
    // The member pointer names the flag to write, so one handler serves the three boxes. Toggling
    // one creates the list record if there is none yet.
    const auto listFlag = [this](QCheckBox* boxOf, bool ListState::*flag) {
        connect(boxOf, &QCheckBox::toggled, this,
                [this, flag](bool on) { edit([flag, on](InputState& in) { listOf(in).*flag = on; }); });
    };
    listFlag(first, &ListState::autoPlayFirst);
    listFlag(next, &ListState::autoPlayNext);
    listFlag(shuffle, &ListState::shuffle);

    onRefresh([=](const InputState& in) {
        showChecked(first, in.list && in.list->autoPlayFirst);
        // Without a list record this box shows as on, while the other two flags show as off.
        showChecked(next, !in.list || in.list->autoPlayNext);
    });
    onRefresh([=](const InputState& in) {
        const std::size_t count = in.list ? in.list->items.size() : 0;
        // Rows are rebuilt when the counts differ, for example 3 shown and 4 in the state.
        // Clearing also drops the current row, which Remove and the double click rely on, so doing
        // it on each refresh would lose the user's selection.
        if (std::size_t(items->count()) != count) {
            items->clear();
            for (std::size_t i = 0; i < count; ++i)
                items->addItem(QFileInfo(QString::fromStdString(in.list->items[i].path)).fileName());
        }
        // Runs after any rebuild, so fresh rows get their tint as well. An index outside the list
        // matches no row and leaves them all white.
        for (int i = 0; i < items->count(); ++i) {
            const QBrush tint = i == in.selectedIndex ? QBrush(QColor(QStringLiteral("#C8E6C9"))) : QBrush(Qt::white);
            if (items->item(i)->background() != tint)
                items->item(i)->setBackground(tint);
        }
        showChecked(shuffle, in.list && in.list->shuffle);
    });
}

}  // namespace kvn
