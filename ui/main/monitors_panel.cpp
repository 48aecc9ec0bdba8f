/*
 * Builds the preview and output columns and the centre controls, then keeps them in step with the
 * store. Clicks go to the engine or the store, and the store's change signals lead back to
 * refresh, which sets texts, visibility and lit states. For geometry, layoutMonitors gathers sizes
 * and settings, monitorGeometry turns them into rectangles, and placeMeters then sets the level
 * meters against the placed columns. The constructor must build columns, centre and meters before
 * the first refresh, which uses them without null checks.
 */
#include "ui/main/monitors_panel.h"

#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/overlay_channels.h"
#include "engine/status_alerts.h"
#include "engine/switcher.h"
#include "model/store.h"
#include "render/compositor.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/audio_controls.h"
#include "ui/kit/theme.h"
#include "ui/main/browser_forwarder.h"
#include "ui/main/master_meter.h"
#include "ui/main/monitor_painters.h"
#include "ui/main/transport_bar.h"
#include "ui/main/video_scopes.h"
#include "ui/main/monitor_geometry.h"
#include "ui/main/picture_support.h"
#include "ui/main/transition_controls.h"
#include "ui/monitor/monitor_view.h"

#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace kvn {

namespace {

// The caller still has to add the button to the header's layout. Its 19 px height equals the fixed
// height of MonitorHeader, so a taller button would not fit the row.
Btn* headerButton(const QString& icon, const QString& toolTip, QWidget* header)
{
    auto* button = new Btn(QString(), toolTip, header);
    button->setIcon(makeIcon(icon, Qt::white, 14));
    button->setFixedSize(22, 19);
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;padding:0;} "
                                         "QPushButton:hover{background:rgba(255,255,255,0.15);}"));
    return button;
}

Btn* centreButton(const QString& text, const QString& toolTip, QWidget* parent)
{
    auto* button = new Btn(text, toolTip, parent);
    button->setMinimumHeight(30);
    button->setStyleSheet(QStringLiteral("QPushButton{font-weight:600;}"));
    setCentre(button, true);
    return button;
}

// Visibility wins over position, and only the start of the position text counts. The match is
// case-sensitive, so "bottom" or an empty text gives Between.
CentrePlace centrePlace(const TransitionDisplay& display)
{
    if (!display.visible)
        return CentrePlace::Hidden;
    return QString::fromStdString(display.position).startsWith(QStringLiteral("Bottom")) ? CentrePlace::Bottom
                                                                                          : CentrePlace::Between;
}

// An unset key and a key the store does not find both end as number 0 with an empty title, which
// leaves the header blank instead of showing the previous input.
void showInput(MonitorHeader* header, const Store& store, const std::optional<std::string>& key)
{
    const InputState* input = key ? store.inputByKey(*key) : nullptr;
    header->setInput(input ? input->number : 0, input ? QString::fromStdString(input->title) : QString());
}
}  // namespace

MonitorHeader::MonitorHeader(bool isPreview, QWidget* parent)
    : QWidget(parent), numberLabel(new QLabel(this)), titleLabel(new QLabel(this)), isPreview(isPreview)
{
    setFixedHeight(19);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    numberLabel->setMinimumWidth(19);
    numberLabel->setAlignment(Qt::AlignCenter);
    numberLabel->setTextFormat(Qt::PlainText);
    // The label's default format detection would render HTML in a title as markup instead of
    // showing it as typed.
    titleLabel->setTextFormat(Qt::PlainText);  // titles come from the show
    titleLabel->setStyleSheet(QStringLiteral("color:#fff;padding-left:5px;"));
    row->addWidget(numberLabel);
    row->addWidget(titleLabel, 1);
    // Has to be set before styleNumber, which reads it. Afterwards it records the colour in use,
    // so that setInput can notice a change of theme.
    labelColour = isPreview ? theme::previewDarkColour : theme::outputDarkColour;
    styleNumber();
}

MonitorHeader::~MonitorHeader() = default;

// The colour is written into the style sheet text, so assigning labelColour shows nothing until
// this runs again.
void MonitorHeader::styleNumber()
{
    numberLabel->setStyleSheet(QStringLiteral("background:%1;color:#fff;font-weight:600;padding:0 4px;")
                                   .arg(labelColour.name()));
}

// Runs on every refresh, so each value is compared first and an unchanged header costs no new
// layout or repaint.
void MonitorHeader::setInput(int number, const QString& title)
{
    const QString numberText = number > 0 ? QString::number(number) : QString();
    if (numberLabel->text() != numberText)
        numberLabel->setText(numberText);
    if (titleLabel->text() != title)
        titleLabel->setText(title);
    // The theme colour is read afresh on each call. When it differs, the number label gets a new
    // style sheet, and update() is needed as well because paintEvent fills the rest of the header
    // from the theme.
    const QColor dark = isPreview ? theme::previewDarkColour : theme::outputDarkColour;
    if (dark != labelColour) {
        labelColour = dark;
        styleNumber();
        update();
    }
}

void MonitorHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), isPreview ? theme::previewColour : theme::outputColour);
}

MonitorsPanel::MonitorsPanel(QWidget* parent, Engine& engine, const ModuleContext& context)
    : QWidget(parent), engine_(engine), store_(engine.store()), context_(context)
{
    previewColumn = buildColumn(true);
    outputColumn = buildColumn(false);
    buildCentre();
    masterMeter = new MasterMeter(this, MasterMeter::Kind::Master, engine_);
    centreMeter = new MasterMeter(this, MasterMeter::Kind::Centre, engine_);
    centreMeter->labelShown = true;
    // This runs for each rendered frame, so the mode is checked first and the scopes cost nothing
    // while it is empty or "None".
    connect(&engine_, &Engine::frameRendered, this, [this] {
        const QString mode = QString::fromStdString(store_.state.ui.waveform);
        if (!mode.isEmpty() && mode != QLatin1String("None"))
            updateScopes(mode, engine_);
    });
    connect(&store_, &Store::settingsChanged, this, &MonitorsPanel::refresh);
    connect(&store_, &Store::changed, this, &MonitorsPanel::refresh);
    centreColumn->installEventFilter(this);
    refresh();
    // refresh reaches updateMinimumSize only if position or visibility differs from the applied
    // values. A visible column with an empty position differs in neither, so the minimum is set
    // here in any case.
    updateMinimumSize();
}

MonitorsPanel::~MonitorsPanel() = default;

// Builds one side and stores its header, view and transport bar in the members for that side. The
// column itself gets no geometry here; layoutMonitors places it later.
QWidget* MonitorsPanel::buildColumn(bool isPreview)
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new MonitorHeader(isPreview, column);
    MonitorView* view = nullptr;
    QWidget* picture = nullptr;
    // Without GL support view stays null and a plain placeholder takes its place in the layout.
    // The hooks below are therefore attached only after a test of view.
    if (glViewsSupported())
        picture = view = new MonitorView(ViewKind{isPreview ? ViewKind::Preview : ViewKind::Output}, 1, engine_, column);
    else
        picture = blackPlace(column);
    if (isPreview) {
        Btn* bars = headerButton(QStringLiteral("bars"), QStringLiteral("Waveform Monitor"), header);
        Btn* safe = headerButton(QStringLiteral("safe"), QStringLiteral("Safe Area"), header);
        header->layout()->addWidget(bars);
        header->layout()->addWidget(safe);
        connect(bars, &QPushButton::clicked, this, [this, bars] { showScopeMenu(bars, store_); });
        connect(safe, &QPushButton::clicked, this, [this, safe] { showSafeAreaMenu(safe, store_); });
        if (view) {
            // The callback reads the store each time it is called, so a changed show needs a
            // repaint but no new callback.
            view->overlay = [this](QPainter& painter, const QRect& rect) {
                paintPreviewOverlays(painter, rect, store_.state, context_.monitorOverlays);
            };
            new BrowserViewForwarder(view, false, engine_, context_.browserHooks);
        }
        if (view)
            connect(view, &MonitorView::clicked, this, [this] {
                // The option is read at the time of the click, so changing it takes effect at
                // once. The preview key is optional and must be tested before it is dereferenced.
                if (store_.settings.options.quickPlayOnPreviewClick && store_.state.preview)
                    engine_.switcher().quickTransition(*store_.state.preview);
            });
        previewHeader = header;
        previewView = view;
    } else {
        outputHeader = header;
        outputView = view;
        if (view) {
            view->overlay = [this](QPainter& painter, const QRect& rect) {
                paintOutputOverlays(painter, rect, QString::fromStdString(currentAlert()), wallClockMs(),
                                    context_.monitorOverlays);
            };
            new BrowserViewForwarder(view, true, engine_, context_.browserHooks);
        }
    }
    Btn* gear = headerButton(QStringLiteral("gear"), QStringLiteral("Input Settings"), header);
    header->layout()->addWidget(gear);
    connect(gear, &QPushButton::clicked, this, [this, isPreview] {
        // The key is looked up at the click, not when the button is built, and is checked against
        // the store so that settings are not opened for an input that is no longer there.
        const auto& key = isPreview ? store_.state.preview : store_.state.active;
        if (key && store_.inputByKey(*key))
            openInputSettings(*key, QStringLiteral("General"));
    });
    auto* transport = new TransportBar(!isPreview, column, engine_);
    (isPreview ? previewTransport : outputTransport) = transport;
    // Only the picture has a stretch factor, so the header and the transport bar keep their own
    // heights and the picture takes what is left.
    layout->addWidget(header, 0);
    layout->addWidget(picture, 1);
    layout->addWidget(transport, 0);
    return column;
}

// The order in which controls are added is the order on screen, both as a column and as a row,
// because applyCentreLayout changes only the direction of this layout.
void MonitorsPanel::buildCentre()
{
    centreColumn = new QWidget(this);
    centreLayout_ = new QVBoxLayout(centreColumn);
    centreLayout_->setContentsMargins(0, 0, 0, 0);
    centreLayout_->setSpacing(4);

    quickPlayButton = centreButton(
        QStringLiteral("Quick Play"),
        QStringLiteral("Transition from Preview to Output using the Transition effect configured in Settings"),
        centreColumn);
    connect(quickPlayButton, &QPushButton::clicked, this, [this] {
        if (store_.state.preview)
            engine_.switcher().quickTransition(*store_.state.preview);
    });
    cutButton = centreButton(QStringLiteral("Cut"), QStringLiteral("Cut"), centreColumn);
    connect(cutButton, &QPushButton::clicked, this, [this] { engine_.switcher().cut("main", std::nullopt); });
    centreLayout_->addWidget(quickPlayButton);
    centreLayout_->addWidget(cutButton);

    for (int i = 0; i < 4; ++i) {
        auto* button = new SplitBtn(QStringLiteral("Fade"), QStringLiteral("Transition %1").arg(i + 1), centreColumn);
        for (Btn* part : {button->mainButton(), button->arrowButton()}) {
            part->setMinimumHeight(30);
            setCentre(part, true);
        }
        button->mainButton()->setStyleSheet(QStringLiteral("QPushButton{font-weight:600;}"));
        // The handler keeps the index, not the entry, so an edited effect or duration applies to
        // the next click. A button without an entry, such as the third when two transitions exist,
        // does nothing.
        connect(button, &SplitBtn::clicked, this, [this, i] {
            const auto& entries = store_.state.transitions;
            if (i < int(entries.size()))
                engine_.switcher().transition("main", entries[size_t(i)].effect, entries[size_t(i)].duration,
                                              std::nullopt);
        });
        connect(button, &SplitBtn::menuRequested, this, [this, i](QPoint at) { showTransitionMenu(i, at); });
        transitionButtons.push_back(button);
        centreLayout_->addWidget(button);
    }

    ftbButton = centreButton(QStringLiteral("FTB"), QStringLiteral("Toggle fade to black on Output"), centreColumn);
    ftbButton->setObjectName(QStringLiteral("FTB"));
    connect(ftbButton, &QPushButton::clicked, this, [this] { engine_.switcher().fadeToBlack(); });
    centreLayout_->addWidget(ftbButton);

    overlayGrid = new QGridLayout;
    overlayGrid->setSpacing(2);
    for (int i = 0; i < 8; ++i) {
        auto* button = new Btn(QString::number(i + 1),
                               QStringLiteral("Turn on or off Overlay%1 using last used Input").arg(i + 1), centreColumn);
        button->setMinimumHeight(22);
        button->setStyleSheet(QStringLiteral("QPushButton{padding:0px;}"));
        setCentre(button, true);
        connect(button, &QPushButton::clicked, this, [this, i] { engine_.overlays().overlayToggle(i); });
        overlayButtons.push_back(button);
        // Two rows of four: i = 5, the button labelled 6, goes to row 1, column 1.
        // applyCentreLayout uses the same formula when it restores this arrangement.
        overlayGrid->addWidget(button, i / 4, i % 4);
    }
    centreLayout_->addLayout(overlayGrid);

    tbar = new TBar(centreColumn);
    tbar->setToolTip(QStringLiteral("Manual fade using first transition effect (T-Bar)"));
    tbar->setFixedHeight(30);
    connect(tbar, &TBar::moved, this, [this](double position) { engine_.switcher().setTbar("main", position); });
    centreLayout_->addWidget(tbar);
    // Takes the spare room, so the controls stay packed at the start of the column instead of
    // spreading out.
    centreLayout_->addStretch();
}

void MonitorsPanel::showTransitionMenu(int index, const QPoint& at)
{
    if (index >= int(store_.state.transitions.size()))
        return;
    // A copy, because exec below runs its own event loop, in which the store can change while the
    // menu is open.
    const TransitionSetting entry = store_.state.transitions[size_t(index)];
    Store& store = store_;
    auto onEffect = [&store, index](const std::string& effect) {
        store.patch(
            [&](ProductionState& show) {
                // The index is tested again inside the patch, since the list may have become
                // shorter after the menu was opened.
                if (index < int(show.transitions.size()))
                    show.transitions[size_t(index)].effect = effect;
            },
            true);
    };
    auto onDuration = [&store, index](double duration) {
        store.patch(
            [&](ProductionState& show) {
                if (index < int(show.transitions.size()))
                    show.transitions[size_t(index)].duration = duration;
            },
            true);
    };
    // exec returns once the menu has closed, and the pointer then deletes it, so no menu is left
    // behind on the panel.
    std::unique_ptr<QMenu> menu(transitionMenu(store_, entry.effect, entry.duration, onEffect, onDuration, true));
    menu->exec(at);
}

// False for a hidden column too, even if its position text starts with "Bottom", because
// centrePlace tests visibility first.
bool MonitorsPanel::centreAtBottom() const
{
    return centrePlace(store_.settings.options.transitionDisplay) == CentrePlace::Bottom;
}

// In the panel's coordinates. The value changes in layoutMonitors, which emits centreMoved once
// the new rectangle is in place.
QRect MonitorsPanel::centreRect() const
{
    return centreColumn->geometry();
}

// Serves both store signals and can be repeated at will: it derives everything from the current
// state and redoes the centre layout only when that layout's settings changed.
void MonitorsPanel::refresh()
{
    const ProductionState& show = store_.state;
    const TransitionDisplay& display = store_.settings.options.transitionDisplay;
    const bool basic = show.ui.basic;
    showInput(previewHeader, store_, show.preview);
    showInput(outputHeader, store_, show.active);

    const QString position = QString::fromStdString(display.position);
    // Rearranging the centre lays out the whole panel, so it is done only on a real change. The
    // applied values are stored first and mark this arrangement as done.
    if (position != appliedPosition || display.visible != appliedVisible) {
        appliedPosition = position;
        appliedVisible = display.visible;
        centreColumn->setVisible(display.visible);
        applyCentreLayout();
    }
    quickPlayButton->setVisible(display.quickPlay);
    cutButton->setVisible(!basic);
    for (int i = 0; i < int(transitionButtons.size()); ++i) {
        // Without an entry the button keeps its last text. Visibility does not depend on the list:
        // outside basic mode the first button is shown, and the other three follow transitions24.
        if (i < int(show.transitions.size()))
            transitionButtons[size_t(i)]->setText(QString::fromStdString(show.transitions[size_t(i)].effect));
        transitionButtons[size_t(i)]->setVisible(!basic && (i == 0 || display.transitions24));
    }
    ftbButton->setVisible(!basic && display.ftb);
    ftbButton->setLive(show.fadeToBlack);
    for (int i = 0; i < int(overlayButtons.size()); ++i) {
        // An overlay that has an input but is in the Off phase stays unlit, and an index past the
        // end of the list counts as off.
        const bool on = i < int(show.overlays.size()) && show.overlays[size_t(i)].input &&
                        overlayPhase(show.overlays[size_t(i)]) != OverlayPhase::Off;
        overlayButtons[size_t(i)]->setOn(on);
        overlayButtons[size_t(i)]->setVisible(!basic && display.overlay);
    }
    tbar->setVisible(!basic && display.tbar);
    const bool meters = store_.settings.audio.showMasterMeter;
    masterMeter->setVisible(meters);
    // True exactly when centrePlace would not give Between. placeMeters then puts the meters
    // against the monitor columns, and the master meter shows its label.
    const bool edge = !display.visible || position.startsWith(QLatin1String("Bottom"));
    if (masterMeter->labelShown != edge) {
        masterMeter->labelShown = edge;
        masterMeter->update();
    }
    centreMeter->setVisible(edge && meters && centreMeterMode(store_.settings) != QLatin1String("Off"));
    // Must follow the visibility changes above: between the monitors, placeMeters skips a hidden
    // master meter and measures only the centre controls that are shown.
    placeMeters();
    // While a transition runs the bar follows its progress; otherwise it shows the stored manual
    // position.
    tbar->setPosition(show.transitionActive ? show.transitionProgress : show.tbar);
    if (outputView)
        outputView->update();
}

void MonitorsPanel::applyCentreLayout()
{
    const bool bottom = centreAtBottom();
    centreLayout_->setDirection(bottom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (int i = 0; i < int(overlayButtons.size()); ++i) {
        Btn* button = overlayButtons[size_t(i)];
        // The same eight buttons move between one row of eight and two rows of four. Each leaves
        // its old cell before it is added again, so the grid does not hold it twice.
        overlayGrid->removeWidget(button);
        if (bottom)
            overlayGrid->addWidget(button, 0, i);
        else
            overlayGrid->addWidget(button, i / 4, i % 4);
        button->setMinimumWidth(bottom ? 26 : 0);
        // Setting a style sheet replaces the earlier one entirely, so the padding is repeated. In
        // the row the height is fixed from the Cut button: a hint of 30 gives 28px for both
        // limits.
        button->setStyleSheet(bottom ? QStringLiteral("QPushButton{padding:0px;min-height:%1px;max-height:%1px;}")
                                           .arg(cutButton->sizeHint().height() - 2)
                                     : QStringLiteral("QPushButton{padding:0px;}"));
    }
    // In a row the bar would compete with the buttons for width, so it gets a floor of 140; 0
    // lifts that again for the column.
    tbar->setMinimumWidth(bottom ? 140 : 0);
    updateMinimumSize();
    if (width() > 0)
        layoutMonitors();
}

// The result depends on which centre controls are shown and on their direction, so it has to run
// again after either changes. eventFilter takes care of the changes that arrive as layout
// requests.
void MonitorsPanel::updateMinimumSize()
{
    const CentrePlace place = centrePlace(store_.settings.options.transitionDisplay);
    setMinimumSize(monitorsMinimumSize(place, centreLayout_->minimumSize().height(), centreLayout_->sizeHint()));
}

void MonitorsPanel::layoutMonitors()
{
    const Compositor* compositor = engine_.devices().compositor();
    MonitorGeometryInput in;
    in.panel = size();
    // Until there is a compositor the pictures are laid out for 1920 by 1080, that is at 16:9.
    in.production = compositor ? QSize(compositor->requestedWidth(), compositor->requestedHeight()) : QSize(1920, 1080);
    in.masterMeter = store_.settings.audio.showMasterMeter;
    in.centre = centrePlace(store_.settings.options.transitionDisplay);
    in.position = QString::fromStdString(store_.settings.options.transitionDisplay.position);
    if (in.centre == CentrePlace::Bottom) {
        // The hint is used only for the bottom row. Activating first makes the layout take in
        // controls just shown or hidden, which could otherwise leave the row with an outdated
        // size.
        centreLayout_->activate();
        in.centreHint = centreLayout_->sizeHint();
    }
    const MonitorGeometry g = monitorGeometry(in);
    previewColumn->setGeometry(g.preview);
    outputColumn->setGeometry(g.output);
    centreColumn->setGeometry(g.centre);
    // Emitted after all three columns are placed, so a listener that calls centreRect gets the new
    // rectangle. The meters come last because they are measured from these columns.
    Q_EMIT centreMoved();
    placeMeters();
}

void MonitorsPanel::placeMeters()
{
    if (!masterMeter)
        return;  // still building
    if (centrePlace(store_.settings.options.transitionDisplay) != CentrePlace::Between) {
        centreMeter->setGeometry(centreMeterRect(previewColumn->geometry()));
        masterMeter->setGeometry(masterMeterRect(outputColumn->geometry()));
        return;
    }
    // Asks whether the meter would show once the panel does, so placement also works before the
    // window is on screen.
    if (!masterMeter->isVisibleTo(this))
        return;
    centreLayout_->activate();
    // These values hold only if no control is visible, and give a meter 121 pixels high. The first
    // visible control replaces both; otherwise a top of 0 would win every min.
    int top = 0;
    int bottom = 120;
    bool any = false;
    // Only direct children are measured, since the inner parts of a split button have coordinates
    // relative to that button, not to the column.
    for (QWidget* child : centreColumn->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(centreColumn))
            continue;
        top = any ? std::min(top, child->geometry().top()) : child->geometry().top();
        bottom = any ? std::max(bottom, child->geometry().bottom()) : child->geometry().bottom();
        any = true;
    }
    const QRect centre = centreColumn->geometry();
    // QRect's right() and bottom() are the last pixels inside. Controls from 0 to 63 thus give a
    // height of 64, and a column ending at pixel 179 puts the meter at 185, five pixels clear.
    masterMeter->setGeometry(centre.right() + 6, centre.top() + top, 11, bottom - top + 1);
}

bool MonitorsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A layout request arrives before the column's layout has dealt with it, so the sizes are read
    // on the next pass of the event loop. Only the bottom row needs a new layout of the monitors,
    // as its size hint enters their geometry. The event itself is passed on, not consumed.
    if (watched == centreColumn && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] {
            updateMinimumSize();
            if (centreAtBottom() && width() > 0)
                layoutMonitors();
        });
    return QWidget::eventFilter(watched, event);
}

void MonitorsPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutMonitors();
}

}  // namespace kvn
