#pragma once
// The Zoom account of the person at this computer. The login runs the
// OAuth 2.0 code flow with PKCE (S256) through the Kavren server: it hands
// out the sign-in address, the browser signs in, the program polls the
// server until the tokens are there. The tokens are kept in
// "zoom-account.json" in the data folder, sealed for this user
// (platform/seal.h), and renewed through the server when they run out; the
// Zoom REST calls (zoom_rest.h) take a valid token from here.
//
// GUI thread; only the Kavren server's requests leave it (account_links.h).
// Tokens are secrets: remembered for maskSecrets, never logged.
#include "meetings/zoom/account_links.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace kvn::zoom {

// What the windows and the status line show.
struct AccountStatus {
    bool loggedIn = false;  // a refresh token is held
    std::string name;
    std::string email;
    std::string userId;
    std::string message;  // the last login failure, expiry or profile error; empty for none
    bool busy = false;    // a login is under way
};

using LoginDone = std::function<void(const std::string& error)>;
using AccessDone = std::function<void(const std::string& token, const std::string& error)>;
using RestAnswer = std::function<void(const Json& answer, const std::string& error)>;

class Account : public QObject {
    Q_OBJECT

public:
    // Reads the account file (a file in the plain form is rewritten sealed).
    explicit Account(AccountLinks links, QObject* parent = nullptr);
    ~Account() override;

    // Starts the login, or joins the one under way (no second browser
    // page); `done` (may be empty) runs once when it ends, "" on success.
    void login(LoginDone done);
    // Forgets tokens, profile and file at once; a login under way ends
    // with "Zoom login cancelled".
    void logout();
    AccountStatus status() const { return published_; }
    bool loggedIn() const { return !refresh_.empty(); }

    // A valid access token, renewed first when it ran out; exactly one of
    // the two texts is not empty. Callers that find it expired while a
    // renewal is under way wait for that one.
    void withAccess(AccessDone done);
    // One Kavren server request.
    void serverCall(const std::string& path, const Json& body, ServerDone done);
    // One authorised GET of the REST API: the answer, or "Zoom: <its message
    // or the network's>".
    void zoomGet(const std::string& path, RestAnswer done);
    // The profile from "/users/me" after a login.
    void fetchProfile();

private:
    void pollTick();
    void finishLogin(const std::string& error);
    void storeTokens(const Json& answer);
    void forget();
    void publishAccount();
    void readAccountFile();
    void writeAccountFile();
    void answerRefresh(int status, const Json& answer, const std::string& error, std::uint64_t serial);

    AccountLinks links_;
    std::string access_;
    std::string refresh_;  // logged in exactly while not empty
    std::int64_t expiresAt_ = 0;  // seconds since 1970; 60 s before Zoom's own expiry
    std::string name_, email_, userId_;
    AccountStatus published_;
    // The login under way.
    std::uint64_t loginSerial_ = 0;  // moves at every login and logout: older answers are dropped
    std::string state_, verifier_;
    std::int64_t deadline_ = 0;
    bool polling_ = false;  // a token request is out
    QTimer* pollTimer_ = nullptr;
    std::vector<LoginDone> waiters_;
    // The renewal under way.
    std::uint64_t accountSerial_ = 0;  // moves whenever the tokens are forgotten
    bool refreshing_ = false;
    std::vector<AccessDone> refreshWaiters_;
};

// The process-wide account, made on first use with the program's links.
Account& account();
// First use from the module's init: the file read, the status published.
void initAccount();
void login(LoginDone done);
void logout();
AccountStatus accountStatus();

// The text of a failed Kavren server request: the answer's "error" text,
// else "Kavren server: HTTP <status>", else "Kavren server: " and the
// transport's error or "no answer".
std::string serverErrorText(int status, const Json& answer, const std::string& error);
// `bytes` bytes of the system's secure random generator, Base64url without padding.
std::string randomToken(int bytes);
// The S256 code challenge of a verifier: Base64url of its SHA-256, no padding.
std::string pkceChallenge(const std::string& verifier);

}  // namespace kvn::zoom
