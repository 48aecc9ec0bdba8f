/*
 * Builds the web address texts by formatting one host at a time through webAddress, and prepares
 * or edits the rows of the Arduino tally table.
 */
#include "ui/settings/web_addresses.h"

#include <utility>

namespace kvn {

namespace {

QString webAddress(const QString& host, int port) { return QStringLiteral("http://%1:%2").arg(host).arg(port); }

}  // namespace

WebAddressTexts webAddressTexts(const QStringList& addresses, int port)
{
    WebAddressTexts texts;
    // With no address both texts stay empty; the port alone gives nothing to show.
    if (addresses.isEmpty())
        return texts;
    texts.button = webAddress(addresses.front(), port);
    QStringList further;
    // Starts at 1 because the first address is already on the button: hosts a, b and c give a
    // there and "b, c" here.
    for (qsizetype i = 1; i < addresses.size(); ++i)
        further << webAddress(addresses[i], port);
    if (!further.isEmpty())
        texts.also = QStringLiteral("Also available at: ") + further.join(QStringLiteral(", "));
    return texts;
}

QString tallyPageAddress(const QString& host, int port) { return webAddress(host, port) + QStringLiteral("/tally"); }

std::vector<ArduinoTally> legacyArduinoTable()
{
    std::vector<ArduinoTally> table;
    for (int n = 1; n <= 10; ++n)
        table.push_back({n, 0, n + 1});
    return table;
}

void swapPreviewActive(std::vector<ArduinoTally>& table)
{
    for (ArduinoTally& row : table)
        std::swap(row.preview, row.active);
}

}  // namespace kvn
