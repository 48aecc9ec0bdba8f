// The Video Call page: the program's own guest call, hosting one that a
// guest joins or connecting to another Kavren's Video Call input, with what
// goes back to the guest and the qualities both ways. The page writes the
// call record only; the call itself is the guest-call module's.
#include "model/input_defaults.h"
#include "model/input_select_rules.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kvn {

namespace {

// The index of "Connect to Call" in kCallModes. applyMode and collectCall both compare against it,
// so the order of that list must not change on its own.
constexpr int kCallConnectMode = 1;
const QStringList kCallModes{QStringLiteral("Host a Call"), QStringLiteral("Connect to Call")};
// The chosen texts of these lists are stored in the call record as they stand, so rewording an
// item also changes what is saved.
const QStringList kReturnVideo{QStringLiteral("Output 1"), QStringLiteral("Output 2"), QStringLiteral("Output 3"),
                               QStringLiteral("Output 4"), QStringLiteral("None")};
const QStringList kReturnAudio{QStringLiteral("Master"), QStringLiteral("Bus A"), QStringLiteral("Bus B"),
                               QStringLiteral("Bus C"),  QStringLiteral("Bus D"), QStringLiteral("Bus E"),
                               QStringLiteral("Bus F"),  QStringLiteral("Bus G"), QStringLiteral("Headphones")};
const QStringList kCallSizes{QStringLiteral("1920x1080"), QStringLiteral("1280x720"), QStringLiteral("960x540"),
                         QStringLiteral("854x480"),   QStringLiteral("640x360"),  QStringLiteral("426x240")};

// The page's controls, held by QPointer so that the copy kept by the collector notices when the
// page has been destroyed.
struct CallForm {
    QPointer<QComboBox> mode, returnVideo, returnAudio, returnSize, guestSize;
    QPointer<QLineEdit> callId, theirPassword, password;
    QPointer<QSpinBox> returnKbps, guestKbps;
    QPointer<QCheckBox> directOnly;
    // True while all the controls exist; collectCall reads nothing unless it holds.
    bool complete() const
    {
        return mode && returnVideo && returnAudio && returnSize && guestSize && callId && theirPassword &&
               password && returnKbps && guestKbps && directOnly;
    }
};

QComboBox* callCombo(const QStringList& items, const QString& current)
{
    auto* box = new QComboBox;
    box->addItems(items);
    // In a box that is not editable, a text missing from `items` is ignored and the first item
    // stays selected, so each default must be spelled exactly as in its list.
    box->setCurrentText(current);
    return box;
}

QSpinBox* kbpsBox(int value)
{
    auto* box = new QSpinBox;
    // The range must come before the value: a new spin box stops at 99, so 1200 set first would be
    // cut to 99.
    box->setRange(150, 20000);
    box->setValue(value);
    box->setSuffix(QStringLiteral(" Kbps"));
    return box;
}

QString freshPassword() { return QString::fromStdString(newCallPassword()); }

// Turns the form into one VideoCall input. An empty result with `error` set means the operator
// must fill something in; with `error` untouched it means the page is gone.
std::vector<InputSpec> collectCall(const CallForm& form, QString& error)
{
    if (!form.complete())
        return {};
    const QString callId = form.callId->text();
    // Only connecting needs an address, and one made of spaces counts as empty. A hosted call
    // passes with the hidden field blank.
    if (form.mode->currentIndex() == kCallConnectMode && callId.trimmed().isEmpty()) {
        error = QStringLiteral("Please enter the Call ID or the address (IP:port) of the Kavren to connect to.");
        return {};
    }
    // Starting from the defaults gives the fields that this page does not set their usual values.
    CallSource call = callDefaults();
    // Hidden fields are stored too: a call switched to the other mode later keeps them.
    call.password = form.password->text().trimmed().toStdString();
    call.videoSource = form.returnVideo->currentText().toStdString();
    call.audioSource = form.returnAudio->currentText().toStdString();
    // The mode is stored by its text, "Host a Call" or "Connect to Call", not by its index.
    call.tab = form.mode->currentText().toStdString();
    // Spaces inside the ID are dropped, so "123 456 789" is stored as "123456789". The copy is
    // needed because remove() edits in place and `callId` is const.
    call.connectId = QString(callId).remove(QLatin1Char(' ')).toStdString();
    call.connectPassword = form.theirPassword->text().trimmed().toStdString();
    call.returnResolution = form.returnSize->currentText().toStdString();
    call.returnKbps = form.returnKbps->value();
    call.guestResolution = form.guestSize->currentText().toStdString();
    call.guestKbps = form.guestKbps->value();
    // The box is disabled and starts unchecked, so this page stores false.
    call.p2p = form.directOnly->isChecked();
    InputSpec wanted;
    wanted.type = "VideoCall";
    wanted.source.call = std::move(call);
    return {std::move(wanted)};
}

}  // namespace

QWidget* callPage(InputSelect& dialog)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    auto* heading = new QLabel(QStringLiteral(
        "<span style=\"font-size:22px;font-weight:800;color:#1A1A1A;\">Kav<span style=\"color:#0078D7;\">ren</span>"
        "</span> <span style=\"font-size:22px;font-weight:300;color:#1A1A1A;letter-spacing:2px;\">CALL</span>"));
    heading->setTextFormat(Qt::RichText);
    layout->addWidget(heading);

    // A local bundle of pointers: the widgets themselves pass to the page with the layout, and the
    // collector takes its own copy of the bundle.
    CallForm form;
    form.mode = callCombo(kCallModes, kCallModes.front());
    form.callId = new QLineEdit;
    form.callId->setPlaceholderText(QStringLiteral("Call ID, or IP:port for a direct call"));
    form.theirPassword = new QLineEdit;
    form.theirPassword->setPlaceholderText(QStringLiteral("password of its Video Call input"));
    // A new page starts with a newly made password, so hosting needs no typing; Reset Password
    // replaces it with another.
    form.password = new QLineEdit(freshPassword());
    auto* reset = new QPushButton(QStringLiteral("Reset Password"));
    form.returnVideo = callCombo(kReturnVideo, QStringLiteral("Output 1"));
    form.returnAudio = callCombo(kReturnAudio, QStringLiteral("Master"));
    form.returnSize = callCombo(kCallSizes, QStringLiteral("1280x720"));
    form.returnKbps = kbpsBox(1200);
    form.guestSize = callCombo(kCallSizes, QStringLiteral("1280x720"));
    form.guestKbps = kbpsBox(1500);
    form.directOnly = new QCheckBox(QStringLiteral("Allow only direct peer to peer connections"));
    form.directOnly->setEnabled(false);
    form.directOnly->setToolTip(
        QStringLiteral("Calls go direct when the networks allow it, else through the call server's relay"));

    auto* grid = new QGridLayout;
    grid->setColumnStretch(3, 1);
    auto* callIdLabel = new QLabel(QStringLiteral("Call ID / Address"));
    auto* theirPasswordLabel = new QLabel(QStringLiteral("Their Password"));
    auto* passwordLabel = new QLabel(QStringLiteral("Password"));
    // One line per grid row: label, control and, where there is one, a third widget beside it. The
    // labels named above are the ones applyMode must reach later.
    const struct {
        QWidget* label;
        QWidget* control;
        QWidget* beside;
    } rows[] = {
        {new QLabel(QStringLiteral("Mode")), form.mode, nullptr},
        {callIdLabel, form.callId, nullptr},
        {theirPasswordLabel, form.theirPassword, nullptr},
        {passwordLabel, form.password, reset},
        {new QLabel(QStringLiteral("Return Video Source")), form.returnVideo, nullptr},
        {new QLabel(QStringLiteral("Return Audio Source")), form.returnAudio,
         new QLabel(QStringLiteral("automatic mix-minus"))},
        {new QLabel(QStringLiteral("Return Quality")), form.returnSize, form.returnKbps},
        {new QLabel(QStringLiteral("Guest Video Quality")), form.guestSize, form.guestKbps},
    };
    int row = 0;
    for (const auto& line : rows) {
        grid->addWidget(line.label, row, 0);
        grid->addWidget(line.control, row, 1);
        if (line.beside)
            grid->addWidget(line.beside, row, 2);
        ++row;
    }
    // `row` is now one past the table: its eight lines fill rows 0 to 7 and this box takes row 8,
    // across columns 1 and 2.
    grid->addWidget(form.directOnly, row, 1, 1, 2);
    layout->addLayout(grid);
    layout->addStretch();

    // Connect mode shows the address and their password, host mode the own password and its reset
    // button. The labels and the button are captured by value; the form's controls are named one
    // by one, so their QPointers are copied and not the whole form.
    const auto applyMode = [=, mode = form.mode, callId = form.callId, theirPassword = form.theirPassword,
                            password = form.password] {
        const bool connect = mode->currentIndex() == kCallConnectMode;
        // The casts give the list one element type, which a braced list in a range-for needs.
        for (QWidget* shown : {static_cast<QWidget*>(callIdLabel), static_cast<QWidget*>(callId),
                               static_cast<QWidget*>(theirPasswordLabel), static_cast<QWidget*>(theirPassword)})
            shown->setVisible(connect);
        for (QWidget* shown :
             {static_cast<QWidget*>(passwordLabel), static_cast<QWidget*>(password), static_cast<QWidget*>(reset)})
            shown->setVisible(!connect);
    };
    // Sets the first state by hand, as no index change is signalled for it. It runs after the
    // controls joined the layout: setVisible(true) on a widget without a parent would open it as a
    // window of its own.
    applyMode();
    QObject::connect(form.mode, &QComboBox::currentIndexChanged, page, applyMode);
    // Overwrites the field at once; a password typed there before is lost.
    QObject::connect(reset, &QPushButton::clicked, form.password,
                     [password = form.password] { password->setText(freshPassword()); });

    dialog.collectors[QStringLiteral("Video Call")] = [form](QString& error) { return collectCall(form, error); };
    return page;
}

}  // namespace kvn
