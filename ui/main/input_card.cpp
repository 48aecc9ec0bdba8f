/*
 * Builds and runs one input's card, either as a full card with picture, buttons and category
 * stripe or as a narrow vertical strip. The card keeps only the input's key and looks the input up
 * in the store whenever it needs it, since the input can disappear while the card still exists.
 * Clicks go to the engine's parts or run as functions, and refresh copies the resulting state back
 * into the widgets. The constructor chooses the form; collapsing or expanding only writes the flag
 * to the store.
 */
#include "ui/main/input_card.h"

#include "app/input_settings_tabs.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/overlay_channels.h"
#include "engine/running_sources.h"
#include "engine/switcher.h"
#include "engine/tally.h"
#include "model/function_call.h"
#include "model/input_types.h"
#include "model/option_tables.h"
#include "model/store.h"
#include "sources/source.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/main/card_rules.h"
#include "ui/main/input_list_commands.h"
#include "ui/main/picture_support.h"
#include "ui/monitor/monitor_view.h"
#include "ui/monitor/input_preview.h"

#include <QApplication>
#include <QCursor>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace kvn {

namespace {
// Names the drag payload, which is the input's key. The category squares accept the same type, so
// a card can be dropped on them as well as on another card.
const QString kInputMime = QStringLiteral("application/x-kavren-input");
const QColor kIconColour(QStringLiteral("#D8DADD"));

QLabel* colourLabel(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("background:%1;color:#fff;padding:1px 4px;").arg(colour.name()));
    return label;
}

// Used by refresh, which runs often: writing the tip only on a real change avoids needless change
// events.
void setToolTipIfChanged(QWidget* widget, const QString& tip)
{
    if (widget->toolTip() != tip)
        widget->setToolTip(tip);
}

// Remembers the icon's name in a property, because a QIcon cannot be compared with a name. The
// isValid test tells a button that never had a name from one whose name is empty, so the first
// call always sets the icon.
void setIconName(Btn* button, const QString& name)
{
    const QVariant current = button->property("kvnIcon");
    if (current.isValid() && current.toString() == name)
        return;
    button->setProperty("kvnIcon", name);
    button->setIcon(name.isEmpty() ? QIcon() : makeIcon(name, kIconColour, 16));
}
}  // namespace

// The picture is 16:9, rounded to the nearest pixel: size 160 gives 90, size 170 gives 95.625 and
// so 96.
int InputCard::pictureHeight(int size)
{
    return int(std::lround(size * 9.0 / 16.0));
}

int InputCard::fullHeight(int size, bool basic)
{
    // 43 is the header (18), the first button row (22) and the stripe (3); the second row, hidden
    // in basic mode, adds 22 more. Size 160 gives 133 in basic mode and 155 otherwise. Changing a
    // fixed height in buildFull means changing these sums too.
    return pictureHeight(size) + (basic ? 43 : 65);
}

InputCard::InputCard(const std::string& key, int size, QWidget* parent, Engine& engine, const ModuleContext& context)
    : QWidget(parent), key(key), size(size), engine_(engine), store_(engine.store()), context_(context)
{
    setAcceptDrops(true);
    const InputState* input = store_.inputByKey(key);
    // A key the store does not know also gets the full form; refresh then returns early and leaves
    // it unfilled.
    if (input && input->collapsed) {
        collapsedForm = true;
        // The strip takes the height a full card would have, so both forms line up in the list.
        setFixedSize(18, fullHeight(size, store_.state.ui.basic));
        setToolTip(QString::fromStdString(input->title));
    } else {
        buildFull();
    }
    refresh();
}

InputCard::~InputCard() = default;

Btn* InputCard::smallButton(QWidget* row, const QString& text, const QString& icon, const QString& toolTip, int width)
{
    auto* button = new Btn(text, toolTip, row);
    button->setFixedHeight(22);
    // A width of 0 leaves the button free to grow. addToRow recognises this by the differing
    // minimum and maximum width and gives such a button the row's spare space.
    if (width > 0)
        button->setFixedWidth(width);
    button->setStyleSheet(QStringLiteral("padding:0px;"));
    if (!icon.isEmpty())
        setIconName(button, icon);
    return button;
}

QWidget* InputCard::buildRow(int firstOverlay)
{
    // The row's parent is taken from the column layout, so buildFull must create the column before
    // it calls this.
    auto* row = new QWidget(column->parentWidget());
    row->setFixedHeight(22);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Overlays are numbered from 1 on the buttons and from 0 in the engine, hence n - 1 in the
    // calls below.
    for (int n = firstOverlay; n < firstOverlay + 4; ++n) {
        Btn* button = smallButton(row, QString::number(n), {},
                                  QStringLiteral("Turn on or off this Input as an Overlay using the Overlay%1 "
                                                 "transition effect.\nRight-click: show it as Overlay %1 in the "
                                                 "Preview window only")
                                      .arg(n),
                                  22);
        connect(button, &QPushButton::clicked, this, [this, n] { engine_.overlays().overlayInput(n - 1, key); });
        connect(button, &Btn::rightClicked, this, [this, n] { engine_.overlays().togglePreviewOverlay(n - 1, key); });
        // refresh treats the position in this list as the overlay's index. The row for 1 to 4
        // therefore has to be built before the row for 5 to 8.
        overlayButtons.push_back(button);
        layout->addWidget(button);
    }
    return row;
}

void InputCard::addToRow(QWidget* row, Btn* button)
{
    // setFixedWidth makes both limits equal, so only buttons created with width 0 get a stretch
    // factor here.
    const bool stretch = button->minimumWidth() != button->maximumWidth();
    static_cast<QHBoxLayout*>(row->layout())->addWidget(button, stretch ? 1 : 0);
}

void InputCard::buildFull()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    auto* columnWidget = new QWidget(this);
    columnWidget->setFixedWidth(size);
    outer->addWidget(columnWidget, 0, Qt::AlignTop);
    column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header = new QWidget(columnWidget);
    header->setFixedHeight(18);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    numberLabel = new QLabel(header);
    numberLabel->setMinimumWidth(18);
    numberLabel->setAlignment(Qt::AlignCenter);
    titleLabel = new QLabel(header);
    titleLabel->setTextFormat(Qt::PlainText);  // titles come from the show
    closeButton = new Btn(QString(), QStringLiteral("Close"), header);
    closeButton->setIcon(makeIcon(QStringLiteral("close"), Qt::white, 10));
    closeButton->setFixedSize(18, 18);
    closeButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;padding:0;} "
                                              "QPushButton:hover{background:rgba(255,255,255,0.2);}"));
    connect(closeButton, &QPushButton::clicked, this, [this] { closeInput(engine_, key); });
    headerRow->addWidget(numberLabel);
    headerRow->addWidget(titleLabel, 1);
    headerRow->addWidget(closeButton);
    // The header and the picture are plain children, so the card watches their mouse events
    // through eventFilter to tell a click from a drag.
    header->installEventFilter(this);
    column->addWidget(header);

    // Without OpenGL views a black placeholder takes the picture's place and view is not set. Code
    // that needs the real picture, such as startDrag, has to test view first; picture exists
    // either way.
    if (glViewsSupported()) {
        picture = view = new MonitorView(ViewKind{ViewKind::Input, key}, 2, engine_, columnWidget);
        view->keepAspect = true;
        view->overlay = [this](QPainter& painter, const QRect& picture) { paintOverlay(painter, picture); };
        connect(view, &MonitorView::rightClicked, this,
                [this](QMouseEvent* event) { thumbMenu(event->globalPosition().toPoint()); });
    } else {
        picture = blackPlace(columnWidget);
    }
    picture->setFixedHeight(pictureHeight(size));
    picture->installEventFilter(this);
    column->addWidget(picture);

    QWidget* firstRow = buildRow(1);
    goButton = smallButton(firstRow, QStringLiteral("GO"), {}, QStringLiteral("QuickPlay"), 0);
    connect(goButton, &QPushButton::clicked, this, [this] { runFunction("GO"); });
    cutButton = smallButton(firstRow, QStringLiteral("Cut"), {}, QStringLiteral("Switch this Input directly to Output"), 0);
    connect(cutButton, &QPushButton::clicked, this, [this] { engine_.switcher().cut("main", key); });
    loopButton = smallButton(firstRow, {}, QStringLiteral("loop"),
                             QStringLiteral("Enable looping of this Input when it has finished playing"), 26);
    // The loop flag is read at the click, not captured when the button is built, so the toggle
    // starts from the current state.
    connect(loopButton, &QPushButton::clicked, this, [this] {
        if (const InputState* input = store_.inputByKey(key))
            engine_.sources().setLoop(key, !input->loop);
    });
    playButton = smallButton(firstRow, {}, QStringLiteral("play"), QStringLiteral("Play"), 26);
    connect(playButton, &QPushButton::clicked, this, [this] {
        // A live source has no position to play from, so its button runs the live pause function;
        // every other input goes through the normal play and pause.
        Source* source = engine_.sources().sourceFor(key);
        if (source && source->isLive())
            runFunction("LivePlayPause");
        else
            engine_.sources().playPause(key);
    });
    connect(playButton, &Btn::rightClicked, this, [this] { engine_.sources().restart(key); });
    // The overlay buttons already stand at the left of the row; these follow in list order.
    for (Btn* button : {goButton, cutButton, loopButton, playButton})
        addToRow(firstRow, button);
    column->addWidget(firstRow);

    secondRow = buildRow(5);
    audioButton = smallButton(secondRow, QStringLiteral("Audio"), {}, QStringLiteral("Audio"), 0);
    connect(audioButton, &QPushButton::clicked, this, [this] { runFunction("Audio"); });
    ptzButton = smallButton(secondRow, QStringLiteral("PTZ"), {},
                            QStringLiteral("Show or hide the PTZ controls of this camera under the input"), 30);
    ptzButton->hide();
    connect(ptzButton, &QPushButton::clicked, this, [this] { togglePtzPad(); });
    previewButton = smallButton(
        secondRow, {}, QStringLiteral("monitor"),
        QStringLiteral("Display a large preview of this Input. Click the preview to close when done"), 26);
    connect(previewButton, &QPushButton::clicked, this, [this] { openInputPreview(engine_, key); });
    settingsButton = smallButton(secondRow, {}, QStringLiteral("gear"), QStringLiteral("Configure various Input settings"), 26);
    connect(settingsButton, &QPushButton::clicked, this,
            [this] { openInputSettings(key, QStringLiteral("General")); });
    connect(settingsButton, &Btn::rightClicked, this, [this] { gearMenu(QCursor::pos()); });
    for (Btn* button : {audioButton, ptzButton, previewButton, settingsButton})
        addToRow(secondRow, button);
    column->addWidget(secondRow);

    auto* stripe = new QWidget(columnWidget);
    stripe->setObjectName(QStringLiteral("stripe"));
    stripe->setFixedHeight(3);
    column->addWidget(stripe);

    const InputState* input = store_.inputByKey(key);
    // The panel is decided once, while the card is built. refresh later fills it only if it
    // exists.
    if (input && input->isMix()) {
        buildMixPanel();
        outer->addWidget(mixPanel, 0, Qt::AlignTop);
    }
}

void InputCard::buildMixPanel()
{
    mixPanel = new QWidget(this);
    mixPanel->setFixedWidth(125);
    auto* layout = new QVBoxLayout(mixPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    mixPreview_ = new QComboBox(mixPanel);
    mixPreview_->setObjectName(QStringLiteral("mixPreview"));
    mixActive_ = new QComboBox(mixPanel);
    mixActive_->setObjectName(QStringLiteral("mixActive"));
    auto* cut = new Btn(QStringLiteral("Cut"), QString(), mixPanel);
    auto* fade = new SplitBtn(QStringLiteral("Fade"), QString(), mixPanel);
    fade->setObjectName(QStringLiteral("mixTrans"));
    layout->addWidget(colourLabel(QStringLiteral("Preview"), theme::previewColour, mixPanel));
    layout->addWidget(mixPreview_);
    layout->addWidget(colourLabel(QStringLiteral("Output"), theme::outputColour, mixPanel));
    layout->addWidget(mixActive_);
    layout->addWidget(cut);
    layout->addWidget(fade);
    layout->addStretch();

    // The "None" entry carries an empty key, which becomes nullopt here, so the switcher is told
    // that no input is chosen.
    auto chosen = [](QComboBox* combo) -> std::optional<std::string> {
        const std::string data = combo->currentData().toString().toStdString();
        return data.empty() ? std::nullopt : std::optional<std::string>(data);
    };
    // activated fires only for a choice by the user, not for setCurrentIndex, so the updates made
    // by fillMixCombo do not come back as commands. The card's own key takes the place that "main"
    // has elsewhere and names the mix to switch.
    connect(mixPreview_, &QComboBox::activated, this,
            [this, chosen] { engine_.switcher().setPreview(key, chosen(mixPreview_)); });
    connect(mixActive_, &QComboBox::activated, this,
            [this, chosen] { engine_.switcher().cut(key, chosen(mixActive_)); });
    connect(cut, &QPushButton::clicked, this, [this] { engine_.switcher().cut(key, std::nullopt); });
    connect(fade, &SplitBtn::clicked, this, [this] {
        // The fade uses the transition and duration stored in the mix at the time of the click. If
        // the input is gone or has no mix, nothing happens.
        const InputState* input = store_.inputByKey(key);
        if (input && input->mix)
            engine_.switcher().transition(key, input->mix->transition, input->mix->duration, std::nullopt);
    });
    connect(fade, &SplitBtn::menuRequested, this, [this](QPoint at) { mixTransitionMenu(at); });
}

void InputCard::fillMixCombo(QComboBox* combo, const std::optional<std::string>& selected)
{
    // An open list is left alone: refilling it would take the entries away under the user's
    // pointer. A later refresh catches up.
    if (combo->view() && combo->view()->isVisible())
        return;
    QStringList labels;
    QStringList keys;
    for (const InputState& other : store_.state.inputs) {
        // A mix is not offered as a source of itself.
        if (other.key == key)
            continue;
        labels << QStringLiteral("%1 %2").arg(other.number).arg(QString::fromStdString(other.title));
        keys << QString::fromStdString(other.key);
    }
    // The signature joins every label and key in order, so a new, removed, renamed, renumbered or
    // moved input changes it. While it stays the same, the entries are kept and only the selection
    // below is updated.
    const QString signature = labels.join(QLatin1Char('\n')) + QLatin1Char('\t') + keys.join(QLatin1Char('\n'));
    const QSignalBlocker blocker(combo);
    if (combo->property("sig").toString() != signature || combo->count() == 0) {
        combo->setProperty("sig", signature);
        combo->clear();
        combo->addItem(QStringLiteral("None"), QString());
        for (int i = 0; i < labels.size(); ++i)
            combo->addItem(labels[i], keys[i]);
    }
    int index = 0;
    if (selected) {
        // "None" sits at index 0, and a selected key that is no longer in the list falls back to
        // it.
        const int found = combo->findData(QString::fromStdString(*selected));
        index = found >= 0 ? found : 0;
    }
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
}

QString InputCard::tallyRole(const InputState& input) const
{
    // The kvn:: prefix is needed: without it the name would find this member function instead of
    // the free one.
    return kvn::tallyRole(store_.state, engine_.tally().programmeSet(), input.key);
}

// Brings the card in line with the store and the engine. The tally role comes first because both
// forms use it; the collapsed form stops after that, since it has no child widgets and paints
// itself. Most of the remaining steps compare before they write, because setting a style sheet
// makes Qt restyle the widget even when the text is the same.
void InputCard::refresh()
{
    const InputState* input = store_.inputByKey(key);
    // The input can be removed before its card is, and the card then keeps its last look.
    if (!input)
        return;
    const QString role = tallyRole(*input);
    if (role != tallyText) {
        tallyText = role;
        update();
    }
    if (collapsedForm)
        return;
    const ProductionState& show = store_.state;
    const bool basic = show.ui.basic;

    const QString headerSheet = QStringLiteral("background:%1;").arg(cardHeaderColour(role).name());
    if (header->styleSheet() != headerSheet)
        header->setStyleSheet(headerSheet);
    const QString numberSheet = QStringLiteral("background:%1;color:#fff;font-weight:600;padding:0 3px;")
                                    .arg(cardNumberColour(role).name());
    if (numberLabel->styleSheet() != numberSheet)
        numberLabel->setStyleSheet(numberSheet);
    const QString number = QString::number(input->number);
    if (numberLabel->text() != number)
        numberLabel->setText(number);
    const QString titleSheet = QStringLiteral("color:#fff;padding-left:4px;background:transparent;");
    if (titleLabel->styleSheet() != titleSheet)
        titleLabel->setStyleSheet(titleSheet);
    const QString title = QString::fromStdString(input->title);
    // 44 stands for the number label at its minimum width (18), the close button (18), the title's
    // left padding (4) and 4 to spare. At size 160 the title is cut at 116 pixels; the header's
    // tool tip holds it in full.
    const QString elided = titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, size - 44);
    if (titleLabel->text() != elided)
        titleLabel->setText(elided);
    setToolTipIfChanged(header, title);

    // Three triggers with two enabled give "Triggers: 2 on, 1 off". Without triggers the text
    // stays empty, which also clears an earlier tip.
    QString triggerTip;
    if (!input->triggers.empty()) {
        int on = 0;
        for (const InputTrigger& trigger : input->triggers)
            on += trigger.enabled ? 1 : 0;
        triggerTip = QStringLiteral("Triggers: %1 on, %2 off").arg(on).arg(int(input->triggers.size()) - on);
    }
    setToolTipIfChanged(picture, triggerTip);
    closeButton->setVisible(!show.ui.locked);

    const auto& previewSlots = engine_.overlays().previewOverlays();
    for (int n = 0; n < int(overlayButtons.size()); ++n) {
        // An overlay button is lit while its overlay holds this input and is in any phase but Off.
        // Overlays that the show does not have count as off.
        const bool on = n < int(show.overlays.size()) && show.overlays[size_t(n)].input == key &&
                        overlayPhase(show.overlays[size_t(n)]) != OverlayPhase::Off;
        overlayButtons[size_t(n)]->setOn(on);
        // The preview mark is independent of the lit state: it follows the overlays that are shown
        // in the Preview only.
        overlayButtons[size_t(n)]->setPreview(n < int(previewSlots.size()) && previewSlots[size_t(n)] == key);
    }
    setToolTipIfChanged(goButton, QString::fromStdString(input->goAction));

    const bool playable = isPlaybackType(input->type);
    Source* source = engine_.sources().sourceFor(key);
    // Only a live source with a picture can be frozen; a live input that has audio alone leaves
    // the play button disabled unless its type is playable.
    const bool liveVideo = source && source->isLive() && input->hasVideo;
    const bool running = input->state == "Running";
    loopButton->setVisible(!basic);
    playButton->setVisible(!basic);
    loopButton->setEnabled(playable);
    playButton->setEnabled(playable || liveVideo);
    loopButton->setOn(input->loop);
    // An empty name removes the icon, so the button keeps its place in the row but shows blank
    // where looping does not apply.
    setIconName(loopButton, playable ? QStringLiteral("loop") : QString());
    setIconName(playButton, playable || liveVideo ? (running ? QStringLiteral("pause") : QStringLiteral("play")) : QString());
    if (liveVideo)
        setToolTipIfChanged(playButton, running ? QStringLiteral("Live Pause: freeze the picture (audio continues)")
                                                : QStringLiteral("Resume the live picture"));
    else
        setToolTipIfChanged(playButton, running ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // Marks a live picture that is currently held, so a frozen camera stands out from a running
    // one.
    playButton->setLive(liveVideo && !running);

    secondRow->setVisible(!basic);
    audioButton->setEnabled(input->hasAudio);
    audioButton->setOn(input->hasAudio && !input->audio.muted);
    const bool ptz = input->ptz.has_value();
    ptzButton->setVisible(ptz);
    // If the input loses its PTZ settings while the pad is open, the pad is closed, because the
    // button that would close it has just been hidden. isVisibleTo asks about the pad's own state,
    // so it also works while the whole card is hidden.
    if (!ptz && ptzPad && ptzPad->isVisibleTo(this))
        togglePtzPad();

    if (QWidget* stripe = findChild<QWidget*>(QStringLiteral("stripe"))) {
        const int category = input->category;
        // Category 0 means none and gets a transparent stripe, as does a number outside the colour
        // table. The stripe keeps its 3 pixels in either case, so card heights do not change.
        const QString sheet = category < 1 || category >= int(categoryColours.size())
                                  ? QStringLiteral("background:transparent;")
                                  : QStringLiteral("background:%1;").arg(QString::fromUtf8(
                                        categoryColours[size_t(category)].data(),
                                        qsizetype(categoryColours[size_t(category)].size())));
        if (stripe->styleSheet() != sheet)
            stripe->setStyleSheet(sheet);
    }
    if (mixPanel) {
        fillMixCombo(mixPreview_, input->mix ? input->mix->preview : std::nullopt);
        fillMixCombo(mixActive_, input->mix ? input->mix->active : std::nullopt);
    }
}

void InputCard::runFunction(const char* name)
{
    engine_.tryExecute(makeFunctionCall(name, key));
}

void InputCard::clickAction()
{
    const InputState* input = store_.inputByKey(key);
    if (!input)
        return;
    // The input's setting decides what a click on the picture does. Each case acts on the main
    // output, and the parsed action carries the overlay or transition index where one is needed.
    const ClickAction action = parseClickAction(input->mouseClickAction);
    switch (action.kind) {
    case ClickAction::Kind::Preview:
        engine_.switcher().setPreview("main", key);
        break;
    case ClickAction::Kind::Cut:
        engine_.switcher().cut("main", key);
        break;
    case ClickAction::Kind::QuickPlay:
        engine_.switcher().quickTransition(key);
        break;
    case ClickAction::Kind::Overlay:
        engine_.overlays().overlayInput(action.index, key);
        break;
    case ClickAction::Kind::Transition: {
        const auto& slots = store_.state.transitions;
        // An index beyond the show's transitions does nothing. The setting is copied, so the call
        // below does not depend on the list staying unchanged while it runs.
        if (action.index < int(slots.size())) {
            const TransitionSetting slot = slots[size_t(action.index)];
            engine_.switcher().transition("main", slot.effect, slot.duration, key);
        }
        break;
    }
    case ClickAction::Kind::Nothing:
        break;
    }
}

void InputCard::setCollapsed(bool on)
{
    if (store_.inputByKey(key))
        engine_.patchInput(key, [on](InputState& input) { input.collapsed = on; });
}

bool InputCard::dragFarEnough(const QPoint& at) const
{
    // The distance is the sum of both axes and must exceed the system's limit. With a limit of 10,
    // a move of 6 and 4 is still a click, while 7 and 4 starts a drag.
    return (at - pressPos).manhattanLength() > QApplication::startDragDistance();
}

bool InputCard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Everything except these three mouse events is passed on first, which is what makes the cast
    // to QMouseEvent valid.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (watched == header) {
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
            setCollapsed(true);
            return true;
        }
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            headerArmed = true;
            pressPos = at;
        } else if (type == QEvent::MouseMove && headerArmed && dragFarEnough(at)) {
            // Disarmed before the drag starts, because startDrag does not return until the drag
            // has ended and the release may never arrive here. Without this the next move could
            // start a second drag.
            headerArmed = false;
            startDrag();
            return true;
        } else if (type == QEvent::MouseButtonRelease) {
            headerArmed = false;
        }
        // A plain press, move or release is only observed; returning false lets the header handle
        // it as usual.
        return false;
    }
    if (watched == picture) {
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            viewArmed = true;
            pressPos = at;
        } else if (type == QEvent::MouseMove && viewArmed && dragFarEnough(at)) {
            viewArmed = false;
            startDrag();
            // A drag clears viewArmed, so the release after it does not also count as a click.
            return true;
        } else if (type == QEvent::MouseButtonRelease && viewArmed && mouse->button() == Qt::LeftButton) {
            viewArmed = false;
            // The action may rebuild the list and delete this card: run it from the loop.
            QPointer<InputCard> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->clickAction();
            });
        }
    }
    return false;
}

void InputCard::mousePressEvent(QMouseEvent* event)
{
    if (!collapsedForm) {
        QWidget::mousePressEvent(event);
        return;
    }
    // On the strip a right press expands the card again, the counterpart of the right press on the
    // header. Any other button puts the input in the main preview.
    if (event->button() == Qt::RightButton)
        setCollapsed(false);
    else
        engine_.switcher().setPreview("main", key);
    event->accept();
}

void InputCard::startDrag()
{
    auto* data = new QMimeData;
    data->setData(kInputMime, QByteArray::fromStdString(key));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (view) {
        // The drag carries a half-size copy of the picture with the pointer at its centre: size
        // 160 gives 80 by 45. If there is no view or no image yet, the drag runs without a picture
        // of its own.
        const QImage picture = view->shownImage();
        if (!picture.isNull()) {
            const QSize scaled(size / 2, size * 9 / 32);
            drag->setPixmap(QPixmap::fromImage(picture.scaled(scaled, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
            drag->setHotSpot(QPoint(scaled.width() / 2, scaled.height() / 2));
        }
    }
    drag->exec(Qt::MoveAction);
}

void InputCard::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // A card refuses its own key, so dragging it a little and letting go over itself moves
    // nothing.
    if (!data->hasFormat(kInputMime) || data->data(kInputMime).toStdString() == key)
        return;
    event->acceptProposedAction();
    dropHighlight = true;
    update();
}

void InputCard::dragLeaveEvent(QDragLeaveEvent*)
{
    dropHighlight = false;
    update();
}

void InputCard::dropEvent(QDropEvent* event)
{
    dropHighlight = false;
    update();
    const QMimeData* data = event->mimeData();
    if (!data->hasFormat(kInputMime))
        return;
    const std::string dragged = data->data(kInputMime).toStdString();
    const InputState* input = store_.inputByKey(key);
    // Both inputs are checked again at the drop, because either may have been removed while the
    // drag was under way.
    if (!input || dragged == key || !store_.inputByKey(dragged))
        return;
    // The number is copied now and the engine is the timer's context, so the move still runs if
    // this card is deleted first. Dropping input 5 on the card of input 2 asks for a move to
    // number 2.
    const int number = input->number;
    Engine* engine = &engine_;
    // The move rebuilds the list, which may delete this card.
    QTimer::singleShot(0, engine, [engine, dragged, number] { engine->inputList().moveInput(dragged, number); });
    event->acceptProposedAction();
}

void InputCard::paintEvent(QPaintEvent* event)
{
    if (!collapsedForm && !dropHighlight) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (collapsedForm) {
        painter.fillRect(rect(), cardHeaderColour(tallyText));
        painter.setPen(Qt::white);
        if (const InputState* input = store_.inputByKey(key)) {
            QFont bold = font();
            bold.setWeight(QFont::Bold);
            painter.setFont(bold);
            painter.drawText(QRect(0, 2, width(), 16), Qt::AlignCenter, QString::number(input->number));
            QFont normal = font();
            // pixelSize is -1 for a font that was set in points; its line height less 3 then
            // serves as the starting size.
            int pixels = normal.pixelSize() > 0 ? normal.pixelSize() : QFontMetrics(normal).height() - 3;
            // The number ends 18 pixels from the top, and the title runs from 4 above the bottom
            // edge up to 22 from the top. At height 155 this leaves 129 for the title.
            const int available = height() - 26;
            const QString title = QString::fromStdString(input->title);
            normal.setPixelSize(std::max(pixels, 1));
            // Shrinks the title one pixel at a time until it fits. The last step taken is from 10
            // to 9; a title that is still too long at 9 is elided below.
            while (pixels >= 10 && QFontMetrics(normal).horizontalAdvance(title) > available) {
                --pixels;
                normal.setPixelSize(pixels);
            }
            painter.setFont(normal);
            painter.save();
            // After the move and the quarter turn, x runs up the strip and y runs across it, so
            // the title reads from bottom to top. The restore afterwards brings back normal
            // coordinates for the drop mark.
            painter.translate(0, height() - 4);
            painter.rotate(-90);
            painter.drawText(QRect(0, 0, available, width()), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(normal).elidedText(title, Qt::ElideRight, available));
            painter.restore();
        }
    }
    if (dropHighlight)
        painter.fillRect(QRect(0, 0, 3, height()), Qt::white);
}

}  // namespace kvn
