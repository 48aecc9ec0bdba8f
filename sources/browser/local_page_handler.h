#pragma once
// Serves the files of the folders pages from files are shown from
// (local_page_scheme.h), for the local pages' profile only. A request is
// served only when that profile's interceptor admitted it first: the engine
// asks no interceptor for a shared worker's script, so a request without
// the interceptor's admission (a header it sets, unguessable, used once) is
// refused. Files are opened on a worker thread through the held folder
// (local_folder.h); the engine reads them on its own.
//
// A document (a page, a frame, what an <object> shows) must be an HTML file. Each one gets a head
// of the program's before anything of its own: a content security policy
// that allows workers only from the page's folder and connections only to
// it (no blob or data worker, no other address for a worker of it), and
// the page guard (page_guard.js), which takes the peer connections and the
// shared workers out of every document of the page. The engine's views of a
// source, pictures and text files as documents carry neither, and are not
// shown. GUI thread.
#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <chrono>
#include <map>

namespace kvn {

// `html` with `head` put after its byte order mark, leading comments and
// doctype, before anything else it holds (where the parser takes it into
// the head without leaving standards mode).
QByteArray withPageHead(const QByteArray& html, const QByteArray& head);

class LocalPageHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // The name of the header that carries an admission.
    static const QByteArray& admissionHeader();
    // Admits one request for `url`, a document (page, frame, object) or not: the
    // value of the header the request must carry.
    QByteArray admit(const QUrl& url, bool document);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    struct Admission {
        QUrl url;
        bool document = false;
        std::chrono::steady_clock::time_point at;
    };
    std::map<QByteArray, Admission> admitted_;
};

}  // namespace kvn
