/*
 * Builds the page for adding a meeting input and turns its link field into the input to create.
 * The page leaves behind a maker callback, and calling that runs makeInputs, which merges the link
 * with a stored set-up, schedules a follow-up on a timer and returns one input, or none with an
 * error text. The callbacks hold a plain pointer to the ModuleUi, which must outlive the page and
 * the pending timers.
 */
#include "meetings/common/windows/add_page.h"

#include "meetings/common/meeting_module.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "model/input_params.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn::meeting {

namespace {

// The dialog adds the input first; these run on the application object,
// after the dialog may be gone.
constexpr int kJoinAfterMs = 300;
constexpr int kSetupAfterMs = 400;

// The label has no parent yet; adding it to the page's layout gives it one, and with that an
// owner.
QLabel* wrapped(const QString& text, const QString& style)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

std::vector<NewInput> makeInputs(ModuleUi& ui, const QPointer<QLineEdit>& linkField, QString& error)
{
    MeetingModule& module = ui.module;
    Json params = Json::object();
    const std::vector<std::string> keys = module.moduleInputs();
    // A new input starts from the set-up of the first existing one, so it joins the same meeting
    // unless another link is given.
    if (!keys.empty()) {
        const Json first = inputParams(module.store(), keys.front());
        if (const auto meeting = first.find("meeting"); meeting != first.end())
            params["meeting"] = *meeting;
    }
    // A field already destroyed reads as empty text, which means no new link.
    const QString text = linkField ? linkField->text().trimmed() : QString();
    const QString link = text.isEmpty() ? QString() : ui.texts.extractLink(text);
    // Empty text keeps the stored link, while text without a recognisable link is refused here,
    // before any timer is started.
    if (!text.isEmpty() && link.isEmpty()) {
        error = ui.texts.notALink;
        return {};
    }
    MeetingSetup setup;
    if (params.contains("meeting"))
        readSetup(params["meeting"], setup);
    const bool changed = !link.isEmpty() && link.toStdString() != setup.link;
    if (changed)
        setup.link = link.toStdString();
    // Written even when no set-up was found, so the new input has a "meeting" entry in every case.
    params["meeting"] = writeSetup(setup);

    ModuleUi* owner = &ui;
    if (!setup.link.empty()) {
        // An unchanged link schedules a save only from the idle state, which leaves a session in
        // any other state alone. The set-up is captured by value, as this function has returned by
        // the time the timer fires.
        if (changed || module.statusSnapshot().state == QLatin1String("idle"))
            QTimer::singleShot(kJoinAfterMs, QCoreApplication::instance(),
                               [owner, setup] { owner->module.saveSetup(setup, true); });
    } else {
        QTimer::singleShot(kSetupAfterMs, QCoreApplication::instance(), [owner] {
            // The inputs are read when the timer fires, because the new one does not exist yet
            // while this function runs. The last in the list is opened, and nothing happens if the
            // list is empty.
            const std::vector<std::string> now = owner->module.moduleInputs();
            if (!now.empty())
                openSetup(*owner, now.back());
        });
    }
    NewInput input;
    input.type = module.table().typeName;
    input.title = ui.texts.newInputTitle;
    input.source.params = params;
    return {input};
}

QWidget* buildAddPage(ModuleUi& ui, InputPageMaker& maker)
{
    auto* page = new QWidget;
    page->setProperty("light", true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto* heading = new QLabel(ui.texts.pageHeading);
    heading->setStyleSheet(ui.texts.pageHeadingStyle.arg(ui.texts.accent));
    layout->addWidget(heading);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // Prefilled with the stored link, so accepting the page unedited does not count as a change of
    // link.
    auto* field = new QLineEdit(QString::fromStdString(ui.module.loadSetup({}).link));
    field->setPlaceholderText(ui.texts.linkPlaceholder);
    auto* paste = new QPushButton(QStringLiteral("Paste Link"));
    row->addWidget(new QLabel(QStringLiteral("Meeting Link")));
    row->addWidget(field, 1);
    row->addWidget(paste);
    layout->addLayout(row);

    layout->addWidget(wrapped(ui.texts.banner, QStringLiteral("background:%1;color:#fff;padding:7px 10px;font-size:12px;")
                                                   .arg(ui.texts.accent)));
    layout->addWidget(wrapped(ui.texts.pageHelp, QStringLiteral("color:#555;font-size:12px;")));
    layout->addStretch(1);

    ModuleUi* owner = &ui;
    // With the field as context, Qt drops the connection when the field is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(paste, &QPushButton::clicked, field, [owner, field] {
        const QString link = owner->texts.extractLink(QApplication::clipboard()->text());
        // A clipboard without a link leaves the typed text as it is.
        if (!link.isEmpty())
            field->setText(link);
    });
    // The maker may be called after the page is gone; the QPointer is null by then, where a plain
    // pointer would dangle.
    QPointer<QLineEdit> guarded(field);
    maker = [owner, guarded](QString& error) { return makeInputs(*owner, guarded, error); };
    return page;
}

}  // namespace kvn::meeting
