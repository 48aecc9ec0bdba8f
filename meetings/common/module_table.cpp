/*
 * Derives a module's names and texts from the few words that describe its service, so that wording
 * stays uniform between modules. What it does not set keeps the defaults of ModuleTable, among
 * them the link functions and the session maker, which stay empty until the caller fills them.
 */
#include "meetings/common/module_table.h"

namespace kvn::meeting {

ModuleTable standardTable(ServiceWords words)
{
    const std::string name = words.name.toStdString();
    const QString setup = words.name + QStringLiteral(" Setup");
    ModuleTable table;
    table.typeName = words.typeName;
    table.route = words.route;
    table.prefix = words.typeName;
    table.logPrefix = name + ":";
    table.captureName = words.route + ":return";
    table.managerDialog = words.route + "Manager";
    table.managerName = words.name + QStringLiteral(" Manager");
    table.brand = words.name;
    // Both places are filled by one arg call, so a percent sign in the name is not taken for a
    // place to fill.
    table.texts.addInputFirst = QStringLiteral("Add %1 %2 input first").arg(words.article, words.name);
    table.texts.linkNotSet = QStringLiteral("The meeting link is not set (%1)").arg(setup);
    table.texts.noInput = "No " + name + " input";
    table.texts.invalidLink = "Value must be a meeting link (" + words.linkForms + ")";
    table.texts.noLink = "No meeting link: Value = " + words.linkForms;
    table.texts.help[1] = "Leave the " + name + " meeting of the " + name + " inputs.";
    table.texts.help[2] = "Mute Kavren's microphone (the return audio) in the " + name + " meeting.";
    table.texts.help[3] = "Unmute Kavren's microphone in the " + name + " meeting.";
    table.texts.help[4] = "Show the participant named Value on this " + name + " input.";
    table.texts.help[5] = "Show or hide the " + name + " Manager.";
    // Moved last, because the lines above still read `words`.
    table.words = std::move(words);
    return table;
}

}  // namespace kvn::meeting
