#include "meetings/zoom/zoom_account.h"

#include "app/log.h"
#include "meetings/zoom/plugin_protocol.h"
#include "platform/private_file.h"
#include "platform/seal.h"
#include "sources/url_redaction.h"
#include "model/bounded_file.h"
#include "model/json.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

constexpr std::int64_t kLoginSeconds = 300;
constexpr std::int64_t kDefaultExpiresIn = 3600;
constexpr qint64 kMaxAccountFileBytes = 1 << 20;
constexpr std::int64_t kEarly = 60;  // a token counts as expired this long before Zoom's expiry

std::string base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

void wipe(std::string& text) { std::fill(text.begin(), text.end(), '\0'); }

// A time read from the file (outside bytes) in whole seconds; one no clock
// can hold reads as 0, long past, so its token is renewed.
std::int64_t wholeSeconds(double seconds)
{
    constexpr double kLimit = 9.2e18;  // inside what a 64-bit count holds
    return seconds > -kLimit && seconds < kLimit ? std::int64_t(seconds) : 0;
}

// "sealed" of the file object: the compact inner object sealed for this
// user. Without a key the file keeps no tokens (logged out at the next start).
bool sealTokens(const Json& inner, Json& file)
{
    std::string plain = inner.dump();
    QString reason;
    const std::optional<std::string> sealed = sealText(plain, &reason);
    wipe(plain);
    if (!sealed) {
        logWarning(QStringLiteral("Zoom: DPAPI did not keep the login: error ") + reason);
        return false;
    }
    file["sealed"] = *sealed;
    return true;
}

// The inner object of "sealed"; empty when there is none or it does not open
// (another user's key, a damaged text), the profile being read all the same.
Json unsealTokens(const Json& file)
{
    const std::string sealed = textOf(file, "sealed");
    if (sealed.empty())
        return Json::object();
    if (!isSealedText(sealed)) {
        logWarning(QStringLiteral("Zoom: DPAPI did not give the login back: error it is not a sealed text"));
        return Json::object();
    }
    bool failed = false;
    std::string opened = unsealText(sealed, &failed);
    Json inner = failed ? Json::object() : tryParseJson(opened);
    wipe(opened);
    if (failed)
        logWarning(QStringLiteral("Zoom: DPAPI did not give the login back: error it does not open with this user's key"));
    return inner.is_object() ? inner : Json::object();
}

}  // namespace

std::string serverErrorText(int status, const Json& answer, const std::string& error)
{
    const std::string text = textOf(answer, "error");
    if (!text.empty())
        return text;
    if (status != 0)
        return "Kavren server: HTTP " + std::to_string(status);
    return "Kavren server: " + (error.empty() ? std::string("no answer") : error);
}

std::string randomToken(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char& b : raw)
        b = char(QRandomGenerator::system()->generate() >> 24);
    return base64Url(raw);
}

std::string pkceChallenge(const std::string& verifier)
{
    return base64Url(QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256));
}

Account::Account(AccountLinks links, QObject* parent) : QObject(parent), links_(std::move(links))
{
    readAccountFile();
    publishAccount();
}

Account::~Account() = default;

// ---- The login

void Account::login(LoginDone done)
{
    if (done)
        waiters_.push_back(std::move(done));
    if (published_.busy)
        return;
    const std::uint64_t serial = ++loginSerial_;
    state_ = randomToken(24);
    verifier_ = randomToken(48);
    published_.busy = true;
    published_.message.clear();
    serverCall("/api/v1/zoom/login", Json{{"state", state_}, {"challenge", pkceChallenge(verifier_)}},
               [this, serial](int status, const Json& answer, const std::string& error) {
                   if (serial != loginSerial_)
                       return;  // cancelled meanwhile
                   const std::string url = textOf(answer, "url");
                   if (status != 200 || url.empty()) {
                       finishLogin(serverErrorText(status, answer, error));
                       return;
                   }
                   if (!safeAddress(QUrl(QString::fromStdString(url)))) {
                       finishLogin("Zoom login: the Kavren server sent an address that is not https");
                       return;
                   }
                   logInfo(QStringLiteral("Zoom: authorisation opened in the browser"));
                   links_.browser(url);
                   delete pollTimer_;
                   pollTimer_ = new QTimer(this);
                   deadline_ = links_.now() + kLoginSeconds;
                   polling_ = false;
                   connect(pollTimer_, &QTimer::timeout, this, &Account::pollTick);
                   pollTimer_->start(links_.pollMs);
               });
}

// A tick while a token request is out does nothing, not even the deadline's
// check: the first tick after its answer reports a time-out.
void Account::pollTick()
{
    if (polling_)
        return;
    if (links_.now() > deadline_) {
        pollTimer_->stop();
        finishLogin("Zoom login timed out: click Connect or Log In to try again");
        return;
    }
    polling_ = true;
    const std::uint64_t serial = loginSerial_;
    serverCall("/api/v1/zoom/token", Json{{"state", state_}, {"verifier", verifier_}},
               [this, serial](int status, const Json& answer, const std::string& error) {
                   polling_ = false;
                   if (serial != loginSerial_ || !pollTimer_ || !pollTimer_->isActive())
                       return;  // the login ended meanwhile
                   if (status == 200 && boolOf(answer, "pending", false))
                       return;
                   pollTimer_->stop();
                   if (status != 200 || textOf(answer, "access_token").empty()) {
                       finishLogin(serverErrorText(status, answer, error));
                       return;
                   }
                   ++accountSerial_;  // a renewal under way belongs to the tokens before
                   storeTokens(answer);
                   writeAccountFile();
                   publishAccount();
                   fetchProfile();
                   logInfo(QStringLiteral("Zoom: logged in, scopes: ") +
                           QString::fromStdString(textOf(answer, "scope")));
                   finishLogin({});
               });
}

void Account::finishLogin(const std::string& error)
{
    published_.busy = false;
    if (!error.empty())
        published_.message = error;
    std::vector<LoginDone> waiting;
    waiting.swap(waiters_);
    for (LoginDone& done : waiting)
        done(error);
}

void Account::logout()
{
    if (pollTimer_)
        pollTimer_->stop();
    ++loginSerial_;
    forget();
    writeAccountFile();
    publishAccount();
    if (published_.busy)
        finishLogin("Zoom login cancelled");
    published_.busy = false;
    published_.message.clear();
}

// ---- Tokens

void Account::storeTokens(const Json& answer)
{
    access_ = textOf(answer, "access_token");
    const std::string refresh = textOf(answer, "refresh_token");
    if (!refresh.empty())
        refresh_ = refresh;
    rememberSecret(access_);
    rememberSecret(refresh_);
    const std::int64_t expiresIn = int64Of(answer, "expires_in", kDefaultExpiresIn);
    // The server's number may be any: the sum stops at the largest time.
    const std::int64_t now = links_.now();
    expiresAt_ = now + std::min(std::max(expiresIn, kEarly) - kEarly, std::numeric_limits<std::int64_t>::max() - now);
}

void Account::forget()
{
    wipe(access_);
    wipe(refresh_);
    access_.clear();
    refresh_.clear();
    name_.clear();
    email_.clear();
    userId_.clear();
    expiresAt_ = 0;
    ++accountSerial_;
}

void Account::publishAccount()
{
    published_.loggedIn = !refresh_.empty();
    published_.name = name_;
    published_.email = email_;
    published_.userId = userId_;
}

void Account::withAccess(AccessDone done)
{
    if (refresh_.empty()) {
        done({}, "Not logged in to Zoom");
        return;
    }
    if (!access_.empty() && links_.now() < expiresAt_) {
        done(access_, {});
        return;
    }
    refreshWaiters_.push_back(std::move(done));
    if (refreshing_)
        return;  // one renewal at a time: a second with the rotated-out token would end the login
    refreshing_ = true;
    const std::uint64_t serial = accountSerial_;
    serverCall("/api/v1/zoom/refresh", Json{{"refresh_token", refresh_}},
               [this, serial](int status, const Json& answer, const std::string& error) {
                   answerRefresh(status, answer, error, serial);
               });
}

void Account::answerRefresh(int status, const Json& answer, const std::string& error, std::uint64_t serial)
{
    refreshing_ = false;
    std::vector<AccessDone> waiting;
    waiting.swap(refreshWaiters_);
    if (serial != accountSerial_) {
        // Logged out or in anew meanwhile: each caller asks again.
        for (AccessDone& done : waiting)
            withAccess(std::move(done));
        return;
    }
    if (status == 200 && !textOf(answer, "access_token").empty()) {
        storeTokens(answer);
        writeAccountFile();
        for (AccessDone& done : waiting)
            done(access_, {});
        return;
    }
    const bool expired = status == 400 || status == 401;
    if (expired) {
        forget();
        writeAccountFile();
        publishAccount();
    }
    const std::string failure = serverErrorText(status, answer, error);
    for (AccessDone& done : waiting)
        done({}, failure);
    // Set after the callers heard it, so that their own messages (the
    // profile's) do not hide why the user must log in again.
    if (expired)
        published_.message = "The Zoom login expired: log in again";
}

// ---- Requests

void Account::serverCall(const std::string& path, const Json& body, ServerDone done)
{
    QPointer<Account> self(this);
    links_.server(path, body, [self, done = std::move(done)](int status, const Json& answer, const std::string& error) {
        if (self)
            done(status, answer, error);
    });
}

void Account::zoomGet(const std::string& path, RestAnswer done)
{
    QPointer<Account> self(this);
    withAccess([self, path, done = std::move(done)](const std::string& token, const std::string& error) {
        if (!self)
            return;
        if (!error.empty()) {
            done(Json::object(), error);
            return;
        }
        self->links_.rest(path, token, [done](int status, const Json& answer, const std::string& networkError) {
            if (status == 200) {
                done(answer, {});
                return;
            }
            const std::string message = textOf(answer, "message");
            done(answer, "Zoom: " + (message.empty() ? networkError : message));
        });
    });
}

void Account::fetchProfile()
{
    zoomGet("/users/me", [this](const Json& answer, const std::string& error) {
        if (!error.empty()) {
            published_.message = error;
            return;
        }
        std::string name = QString::fromStdString(textOf(answer, "first_name") + " " + textOf(answer, "last_name"))
                               .trimmed()
                               .toStdString();
        name_ = name.empty() ? textOf(answer, "display_name") : name;
        email_ = textOf(answer, "email");
        userId_ = textOf(answer, "id");
        writeAccountFile();
        publishAccount();
    });
}

// ---- The account file

void Account::readAccountFile()
{
    // The account's tokens and names: a few KB. Only a plain file, never
    // a pipe that would hold the thread.
    const std::optional<QByteArray> read = tryReadBoundedFile(links_.file, kMaxAccountFileBytes);
    if (!read)
        return;
    const QByteArray& bytes = *read;
    Json top = tryParseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!top.is_object())
        top = Json::object();
    const bool plain = top.contains("refresh");
    const Json inner = plain ? top : unsealTokens(top);
    access_ = textOf(inner, "access");
    refresh_ = textOf(inner, "refresh");
    rememberSecret(access_);
    rememberSecret(refresh_);
    const auto at = top.find("expiresAt");
    expiresAt_ = at != top.end() && at->is_number() ? wholeSeconds(at->get<double>()) : 0;
    name_ = textOf(top, "name");
    email_ = textOf(top, "email");
    userId_ = textOf(top, "userId");
    if (plain && !refresh_.empty())
        writeAccountFile();  // from now on sealed
}

// Through a 0600 temporary renamed over the file: a crash while writing
// keeps the login as it was.
void Account::writeAccountFile()
{
    if (refresh_.empty()) {
        QFile::remove(links_.file);
        return;
    }
    Json file{{"expiresAt", double(expiresAt_)}, {"name", name_}, {"email", email_}, {"userId", userId_}};
    sealTokens(Json{{"access", access_}, {"refresh", refresh_}}, file);
    writePrivateFile(links_.file, QByteArray::fromStdString(file.dump(2)));
}

// ---- The process-wide account

Account& account()
{
    static QPointer<Account> theAccount;
    if (!theAccount) {
        QCoreApplication* app = QCoreApplication::instance();
        theAccount = new Account(programLinks(), app);
        if (app)
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { stopServerCalls(); });
    }
    return *theAccount;
}

void initAccount() { account(); }

void login(LoginDone done) { account().login(std::move(done)); }

void logout() { account().logout(); }

AccountStatus accountStatus() { return account().status(); }

}  // namespace kvn::zoom
