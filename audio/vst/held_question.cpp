/*
 * Turns the manager's holds into one question and returns while it is still open. The answer
 * arrives later through the box's finished signal, and only the Run Again button releases the
 * holds; any other ending leaves them as they are.
 */
#include "audio/vst/held_question.h"

#include "audio/vst/plugin_manager.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace kvn::vst {

namespace {
QString questionText(const std::vector<PluginHold>& holds)
{
    QStringList names;
    for (const PluginHold& hold : holds)
        if (const QString name = QString::fromStdString(hold.name); !names.contains(name))
            names << name;
    const bool one = names.size() == 1;
    // All six texts go in with one arg call, so a "%5" inside a plug-in's name is shown as it is
    // and not replaced.
    return QStringLiteral("Kavren ended unexpectedly while %1 %2 running: %3.\n\n"
                          "%4 held (bypassed) so that %5 cannot end the show again. Run %6 again?")
        .arg(one ? QStringLiteral("this plug-in") : QStringLiteral("these plug-ins"),
             one ? QStringLiteral("was") : QStringLiteral("were"), names.join(QStringLiteral(", ")),
             one ? QStringLiteral("It is") : QStringLiteral("They are"), one ? QStringLiteral("it") : QStringLiteral("they"),
             one ? QStringLiteral("it") : QStringLiteral("them"));
}
}  // namespace

void askAboutHeldPlugins(PluginManager& manager)
{
    const std::vector<PluginHold>& holds = manager.holds().all();
    if (holds.empty())
        return;
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("VST3 Plug-ins Held"), questionText(holds),
                                QMessageBox::NoButton);
    box->setTextFormat(Qt::PlainText);  // plug-in names are the plug-ins' own
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* run = box->addButton(QStringLiteral("Run Again"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Keep Held"), QMessageBox::RejectRole);
    // With the manager as context, the connection ends if the manager is destroyed before the user
    // answers.
    QObject::connect(box, &QMessageBox::finished, &manager, [box, run, &manager] {
        if (box->clickedButton() == run)
            manager.releaseHolds();
    });
    box->open();
}

}  // namespace kvn::vst
