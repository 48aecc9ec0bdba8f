#pragma once
// The addresses the Web Controller and Tally Lights pages show, made from
// this machine's addresses (localIpv4Addresses) and the web port.
#include "model/settings_sections.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kvn {

// "http://<first>:<port>" for the address button, and, with further
// addresses, "Also available at: " and theirs joined by ", " (else empty).
struct WebAddressTexts {
    QString button;
    QString also;
};
WebAddressTexts webAddressTexts(const QStringList& addresses, int port);

// "http://<host>:<port>/tally".
QString tallyPageAddress(const QString& host, int port);

// Reset to Legacy Mode: tally n from 1 to 10 on preview pin 0 and active
// pin n + 1.
std::vector<ArduinoTally> legacyArduinoTable();
void swapPreviewActive(std::vector<ArduinoTally>& table);

}  // namespace kvn
