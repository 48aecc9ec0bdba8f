/*
 * Builds the Setup dialog and carries its values between the widgets and the module. openSetup
 * loads a setup into a SetupForm, formGrid makes the fields from it, and the buttons work on
 * copies of that form. Connect and Save For Later both read the fields back with readForm, pass
 * the result through checkSetup and hand it to the module; a refusal goes to the error label and
 * leaves the window open. The ModuleUi remembers the open window, so a second call raises it
 * instead of building another.
 */
#include "meetings/common/windows/setup_window.h"

#include "meetings/common/meeting_module.h"
#include "meetings/common/windows/error_line.h"
#include "meetings/common/windows/module_ui.h"
#include "ui/kit/labels.h"
#include "ui/kit/settings_widgets.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn::meeting {

namespace {


// The choice's text is what is shown and also what readForm stores through currentText, so
// changing a label here would change the stored value.
QComboBox* choiceCombo(const std::vector<std::string>& choices, const std::string& current)
{
    QComboBox* combo = makeCombo(choiceTexts(choices));
    selectComboData(combo, QString::fromStdString(current));
    return combo;
}

QLabel* greyText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#555;font-size:12px;"));
    return label;
}

// Connect and Save For Later: stored and closed only when the check passes.
void store(ModuleUi& ui, const SetupForm& form, Window* window, bool joinNow)
{
    // The fields are read at the click, so the check and the save see the same values. When the
    // check fails nothing is stored and the window keeps what the user typed.
    const MeetingSetup setup = readForm(ui, form);
    if (!checkSetup(ui, form.error, setup))
        return;
    ui.module.saveSetup(setup, joinNow);
    window->close();
}

void pasteLink(const ModuleUi& ui, const SetupForm& form)
{
    // The clipboard may hold a whole invitation: just the link extracted from it reaches the
    // field. Without one the field keeps its old text and the error label gives the reason.
    const QString link = ui.texts.extractLink(QApplication::clipboard()->text());
    if (link.isEmpty()) {
        showError(form.error, ui.texts.noClipboardLink);
        return;
    }
    form.link->setText(link);
    // A message from an earlier attempt would otherwise stay beside a link that is now good.
    form.error->clear();
}

// Creates the input widgets and stores their pointers in `form`, starting from form.initial, which
// must therefore be loaded before the call. The error label is not made here; openSetup adds it
// below the grid. The widgets have no parent yet and get one when the grid joins the body's
// layout, so they are deleted with the window. `paste` is handed back separately because it is
// needed just once, for its click.
QGridLayout* formGrid(ModuleUi& ui, SetupForm& form, QPushButton*& paste)
{
    const MeetingSetup& s = form.initial;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Column 2 takes the spare width. The link and name fields span columns 1 and 2 and grow with
    // the window, while the combos in column 1 keep their size and the info marks sit right beside
    // them.
    grid->setColumnStretch(2, 1);

    form.link = new QLineEdit(QString::fromStdString(s.link));
    form.link->setPlaceholderText(ui.texts.linkPlaceholder);
    paste = new QPushButton(QStringLiteral("Paste Link"));
    grid->addWidget(new QLabel(QStringLiteral("Meeting Link")), 0, 0);
    grid->addWidget(form.link, 0, 1, 1, 2);
    grid->addWidget(paste, 0, 3);

    form.name = new QLineEdit(QString::fromStdString(s.name));
    grid->addWidget(new QLabel(QStringLiteral("Your Name")), 1, 0);
    grid->addWidget(form.name, 1, 1, 1, 2);

    form.resolution = choiceCombo(resolutions(), s.resolution);
    grid->addWidget(new QLabel(QStringLiteral("Participant Resolution")), 2, 0);
    grid->addWidget(form.resolution, 2, 1);
    grid->addWidget(infoIcon(ui, ui.texts.resolutionHelp), 2, 2, Qt::AlignLeft);

    auto* returnFeed = new QLabel(QStringLiteral("Return Feed (to participants)"));
    returnFeed->setStyleSheet(QStringLiteral("font-weight:600;"));
    grid->addWidget(returnFeed, 3, 0, 1, 3);

    form.videoSource = choiceCombo(videoSources(), s.videoSource);
    grid->addWidget(new QLabel(QStringLiteral("Video Source")), 4, 0);
    grid->addWidget(form.videoSource, 4, 1);
    grid->addWidget(infoIcon(ui, QStringLiteral("Kavren's camera in the meeting: an output of the production. "
                                                "None = camera off.")),
                    4, 2, Qt::AlignLeft);

    form.kbps = new QSpinBox;
    // The range must come before the value: a new spin box ends at 99, so setting 1500 first would
    // leave 99. A stored rate outside the limits is drawn to the nearer one, and saving then
    // writes that.
    form.kbps->setRange(kLeastKbps, kMostKbps);
    form.kbps->setSingleStep(100);
    form.kbps->setSuffix(QStringLiteral(" kbps"));
    form.kbps->setValue(s.kbps);
    grid->addWidget(new QLabel(QStringLiteral("Video Bitrate")), 5, 0);
    grid->addWidget(form.kbps, 5, 1);

    form.audioSource = choiceCombo(audioSources(), s.audioSource);
    grid->addWidget(new QLabel(QStringLiteral("Audio Source")), 6, 0);
    grid->addWidget(form.audioSource, 6, 1);
    grid->addWidget(infoIcon(ui, QStringLiteral("Kavren's microphone in the meeting: an audio bus with an automatic "
                                                "mix-minus \u2014 the participants never hear themselves. None = "
                                                "microphone off.")),
                    6, 2, Qt::AlignLeft);

    form.direct = new QCheckBox(QStringLiteral("Media past a VPN (straight from the network adapter)"));
    form.direct->setChecked(s.direct);
    grid->addWidget(form.direct, 7, 1, 1, 3);
    form.blackCards = new QCheckBox(QStringLiteral(
        "Black screen when there is no picture (no \u201cNot connected\u201d, \u201cCamera off\u201d cards)"));
    form.blackCards->setChecked(s.blackCards);
    grid->addWidget(form.blackCards, 8, 1, 1, 3);
    return grid;
}

}  // namespace

QLabel* infoIcon(const ModuleUi& ui, const QString& text)
{
    return infoMark(QColor(ui.texts.accent), text);
}

// Starts from the setup the window was opened with and overwrites what the form has fields for, so
// anything else in the record passes through unchanged.
MeetingSetup readForm(const ModuleUi& ui, const SetupForm& form)
{
    MeetingSetup setup = form.initial;
    // The field may hold more than the link. Text without a link becomes "", which checkSetup then
    // refuses.
    setup.link = ui.texts.extractLink(form.link->text()).toStdString();
    const QString name = form.name->text().trimmed();
    // The name is trimmed first, so a name of spaces alone counts as blank too.
    setup.name = name.isEmpty() ? std::string("Kavren") : name.toStdString();
    setup.resolution = form.resolution->currentText().toStdString();
    setup.videoSource = form.videoSource->currentText().toStdString();
    setup.audioSource = form.audioSource->currentText().toStdString();
    setup.kbps = form.kbps->value();
    setup.direct = form.direct->isChecked();
    setup.blackCards = form.blackCards->isChecked();
    return setup;
}

// Shows at most one reason at a time and writes nothing to the label on success. It leaves the
// setup itself untouched.
bool checkSetup(const ModuleUi& ui, QLabel* error, const MeetingSetup& setup)
{
    // The link first: what the user typed is answered before what is missing elsewhere.
    if (setup.link.empty()) {
        showError(error, ui.texts.noLink);
        return false;
    }
    // The setup is stored in the module's inputs, so without one there would be nowhere to keep
    // it.
    if (ui.module.moduleInputs().empty()) {
        showError(error, ui.texts.noModuleInput);
        return false;
    }
    return true;
}

void openSetup(ModuleUi& ui, const std::string& inputKey)
{
    // A closed window waits for its deletion until the event loop it was
    // closed from runs again: that one is gone already, a new one opens.
    if (ui.setup && ui.setup->isVisible()) {
        ui.setup->raise();
        ui.setup->activateWindow();
        return;
    }
    // A menu passes its input's key; without one the first module input stands in. With no input
    // at all the key stays empty and loadSetup gives the defaults, so the window still opens and
    // the missing input is reported on saving.
    std::string key = inputKey;
    if (key.empty()) {
        const std::vector<std::string> keys = ui.module.moduleInputs();
        if (!keys.empty())
            key = keys.front();
    }
    auto* window = new Window(ui.texts.setupTitle, 620, 0, MainWindow::instance(), true);
    // Closing deletes the window, and the QPointer in ui.setup then turns null by itself. If an
    // older closed window is still awaiting deletion, its end does not disturb the pointer, which
    // already names the new one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    ui.setup = window;

    SetupForm form;
    // Must precede formGrid, which fills the widgets from form.initial.
    form.initial = ui.module.loadSetup(key);
    auto* body = new QWidget;
    body->setProperty("light", true);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* heading = new QLabel(ui.texts.setupHeading);
    // The style text carries a %1 where the accent colour goes.
    heading->setStyleSheet(ui.texts.setupHeadingStyle.arg(ui.texts.accent));
    header->addWidget(heading);
    header->addWidget(greyText(ui.texts.intro), 1, Qt::AlignBottom);
    layout->addLayout(header);

    QPushButton* paste = nullptr;
    layout->addLayout(formGrid(ui, form, paste));
    layout->addWidget(greyText(ui.texts.vpnNote));
    form.error = new QLabel;
    form.error->setObjectName(QStringLiteral("setupError"));
    form.error->setWordWrap(true);
    form.error->setTextFormat(Qt::PlainText);  // it may quote what was pasted
    form.error->setStyleSheet(QStringLiteral("color:#B3261E;"));
    layout->addWidget(form.error);
    window->bodyLayout->addWidget(body);

    QPushButton* connect = window->addButton(QStringLiteral("Connect"), true, false);
    QPushButton* later = window->addButton(QStringLiteral("Save For Later"), false, false);
    QPushButton* cancel = window->addButton(QStringLiteral("Cancel"), false, false);
    // The handlers copy `form`, so every widget pointer in it, the error label included, must be
    // set by this point; one assigned later would be null in the copies. The window is the context
    // object, so the connections end with it. The ModuleUi is reached by pointer and must outlive
    // the window.
    ModuleUi* owner = &ui;
    QObject::connect(paste, &QPushButton::clicked, window, [owner, form] { pasteLink(*owner, form); });
    QObject::connect(connect, &QPushButton::clicked, window, [owner, form, window] { store(*owner, form, window, true); });
    QObject::connect(later, &QPushButton::clicked, window, [owner, form, window] { store(*owner, form, window, false); });
    QObject::connect(cancel, &QPushButton::clicked, window, &QWidget::close);
    window->show();
    // Runs once control is back in the event loop, after the show has been handled, when the
    // wrapped texts have had a chance to settle the height. With the window as context the call is
    // dropped if it is deleted first.
    QTimer::singleShot(0, window, [window] { fitToScreen(window); });
}

}  // namespace kvn::meeting
