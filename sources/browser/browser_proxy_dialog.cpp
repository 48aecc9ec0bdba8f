/*
 * Edits the "proxy" object inside the "browser" object of the settings' ext JSON, and reads the
 * login back from it. The form is filled from a copy; OK closes it only when browserProxySwitches
 * gives no warning for the entries, and then the password is sealed if needed and the object
 * written with patchSettings. browserProxyLogin reads the same object through proxyStore, so
 * setBrowserProxyStore has to run first; until then the login is a pair of empty strings.
 */
#include "sources/browser/browser_proxy_dialog.h"

#include "app/browser_proxy.h"
#include "app/log.h"
#include "model/app_settings.h"
#include "model/store.h"
#include "platform/seal.h"
#include "ui/windows/message_boxes.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// Not owned: the store has to outlive every later browserProxyLogin call.
Store* proxyStore = nullptr;

// The value is what gets saved as "type" and what findData looks up, so changing one makes
// settings saved with it fall back to the first entry.
const struct {
    const char* label;
    const char* value;
} kProxyTypes[] = {
    {"None (direct)", "none"}, {"HTTP", "http"}, {"HTTPS", "https"}, {"SOCKS5", "socks5"}, {"SOCKS4", "socks4"},
};

// Gives a copy, and an empty object when the entry is missing or of another type, so callers can
// look up keys without checking first.
Json browserObject(const Store& store)
{
    const Json& ext = store.settings.ext.object();
    const auto it = ext.find("browser");
    return it != ext.end() && it->is_object() ? *it : Json::object();
}

Json proxyObject(const Json& browser)
{
    const auto it = browser.find("proxy");
    return it != browser.end() && it->is_object() ? *it : Json::object();
}

// A missing key and a value that is not a string both read as empty text, so damaged settings
// never throw here.
std::string textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A sealed password that opens gives its plain text; anything else is taken
// as clear text written before passwords were sealed.
std::string openPassword(const std::string& stored)
{
    bool failed = false;
    std::string plain = unsealText(stored, &failed);
    return failed ? stored : plain;
}

}  // namespace

void setBrowserProxyStore(Store* store) { proxyStore = store; }

void showBrowserProxyDialog(Store& store)
{
    // The whole object is copied, not just "proxy", because it is written back as a whole and its
    // other keys have to survive.
    Json browser = browserObject(store);
    const Json stored = proxyObject(browser);
    const std::string storedType = textOf(stored, "type");
    const auto storedPort = stored.find("port");
    const std::string storedPassword = textOf(stored, "password");

    QDialog dialog(mainWindow());
    dialog.setWindowTitle(QStringLiteral("Web Browser Proxy"));
    auto* form = new QFormLayout(&dialog);
    auto* type = new QComboBox(&dialog);
    for (const auto& entry : kProxyTypes)
        type->addItem(QString::fromUtf8(entry.label), QString::fromUtf8(entry.value));
    // findData answers -1 for an empty or unknown type, which max turns into 0, the "None
    // (direct)" entry.
    type->setCurrentIndex(std::max(0, type->findData(QString::fromStdString(storedType))));
    auto* server = new QLineEdit(QString::fromStdString(textOf(stored, "host")), &dialog);
    server->setPlaceholderText(QStringLiteral("192.168.1.10 or proxy.example.com"));
    // Only what a host name or an IP literal holds: the server ends up on the
    // web engine's command line.
    server->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*[A-Za-z0-9._:\\[\\]-]*\\s*")), server));
    auto* port = new QSpinBox(&dialog);
    port->setRange(1, 65535);
    // A stored 70000 shows as 65535 and a stored 0 as 1; without an integer the field starts at
    // 1080.
    port->setValue(storedPort != stored.end() && storedPort->is_number_integer()
                       ? std::clamp(storedPort->get<int>(), 1, 65535)
                       : 1080);
    auto* user = new QLineEdit(QString::fromStdString(textOf(stored, "user")), &dialog);
    user->setPlaceholderText(QStringLiteral("optional"));
    auto* password = new QLineEdit(QString::fromStdString(openPassword(storedPassword)), &dialog);
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(QStringLiteral("optional"));
    auto* note = new QLabel(QStringLiteral("Used by all Web Browser inputs (not by Kavren's own connections). "
                                           "Takes effect after Kavren restarts."),
                            &dialog);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(QStringLiteral("Type"), type);
    form->addRow(QStringLiteral("Server"), server);
    form->addRow(QStringLiteral("Port"), port);
    form->addRow(QStringLiteral("User"), user);
    form->addRow(QStringLiteral("Password"), password);
    form->addRow(note);
    form->addRow(buttons);

    // Disabled fields keep their text, so a save with type "none" still stores server, port, user
    // and password for later use. The captured references stay valid because the dialog runs and
    // ends inside this function.
    const auto enableFields = [&] {
        const bool on = type->currentData().toString() != QLatin1String("none");
        for (QWidget* field : {static_cast<QWidget*>(server), static_cast<QWidget*>(port),
                               static_cast<QWidget*>(user), static_cast<QWidget*>(password)})
            field->setEnabled(on);
    };
    // The index was set before the signal is connected, so the first state has to be applied by
    // hand.
    enableFields();
    QObject::connect(type, &QComboBox::currentIndexChanged, &dialog, enableFields);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const std::string host = server->text().trimmed().toStdString();
        // Nested like the settings' ext object, which is the form browserProxySwitches reads. Its
        // result is dropped: only the warning decides.
        Json check = {{"browser", {{"proxy", {{"type", type->currentData().toString().toStdString()},
                                              {"host", host}, {"port", port->value()}}}}}};
        QString warning;
        browserProxySwitches(check, &warning);
        if (!warning.isEmpty()) {
            showWarning(QStringLiteral("The server must be a host name or an IP address."),
                        QStringLiteral("Web Browser Proxy"));
            // Leaving without accept() keeps the dialog open with the entries as typed.
            return;
        }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return;

    const std::string plain = password->text().toStdString();
    // An unchanged password keeps its stored (sealed) text, so a save without
    // changes writes nothing.
    std::string sealed = storedPassword;
    // The second test seals clear text even when nobody touched the field: with "abc" stored in
    // clear, the field also shows "abc", so the first test is false, but the stored text is not
    // sealed and gets sealed now.
    if (plain != openPassword(storedPassword) || (!plain.empty() && !isSealedText(storedPassword))) {
        QString error;
        // An emptied field is stored as empty text and never passes through sealText.
        const std::optional<std::string> sealedNow = plain.empty() ? std::optional<std::string>("") : sealText(plain, &error);
        if (!sealedNow) {
            showWarning(QStringLiteral("The password could not be stored safely: ") + error,
                        QStringLiteral("Web Browser Proxy"));
            // Without a sealed password nothing is saved, not even a changed type or server.
            return;
        }
        sealed = *sealedNow;
    }
    const Json proxy = {{"type", type->currentData().toString().toStdString()},
                        {"host", server->text().trimmed().toStdString()},
                        {"port", port->value()},
                        {"user", user->text().toStdString()},
                        {"password", sealed}};
    // The first OK with untouched defaults still writes, since an empty stored object differs from
    // one with these five keys.
    if (proxy == stored)
        return;
    browser["proxy"] = proxy;
    store.patchSettings([&](AppSettings& settings) { settings.ext.editObject()["browser"] = browser; });
    QMessageBox::information(mainWindow(), QStringLiteral("Web Browser Proxy"),
                             QStringLiteral("The proxy takes effect when Kavren is started again."));
}

std::pair<QString, QString> browserProxyLogin()
{
    if (!proxyStore)
        return {};
    // Read anew on each call, so a login just saved in the dialog is what the next call returns.
    const Json proxy = proxyObject(browserObject(*proxyStore));
    return {QString::fromStdString(textOf(proxy, "user")),
            QString::fromStdString(openPassword(textOf(proxy, "password")))};
}

}  // namespace kvn
