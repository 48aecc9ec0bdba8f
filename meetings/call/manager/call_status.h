#pragma once
// The Call Manager's status line (the Call ID and the relay's state, or the
// direct address) and its rows of guest links, one per Video Call input,
// each with the Disconnect of the input's card menu while it is connected.
#include <QString>

#include <functional>
#include <map>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kvn::call {

struct LinkRow {
    QLabel* label = nullptr;
    QLineEdit* link = nullptr;
    QPushButton* copy = nullptr;
    QPushButton* open = nullptr;
    QPushButton* disconnect = nullptr;  // shown while the input's call is connected
    QLabel* noPassword = nullptr;       // shown while a hosting input has no password
    QLabel* passwordGiven = nullptr;    // shown while its password is one the program gave it
};

// What a row says of a hosting input without a password.
inline constexpr const char* kNoPasswordWarning = "No password: any LAN host can join this call";
using LinkRows = std::map<std::string, LinkRow>;

// "123 456 789" for a Call ID of nine characters; others unchanged.
QString groupedCallId(const QString& callId);
// The status line's rich text; every outside value HTML-escaped.
QString statusText(const QString& callId, const QString& cloud, const QString& direct, int port,
                   const QString& relay);
// A row's Disconnect runs `disconnect` with the input's key.
void refreshStatusAndLinks(QLabel* status, LinkRows& rows, QVBoxLayout* area,
                           const std::function<void(const std::string&)>& disconnect);

}  // namespace kvn::call
