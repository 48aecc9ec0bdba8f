// Where a data source's bytes come from: its own tables, a local file, a
// file URL, an http(s) address or a spreadsheet link rewritten to the
// service's CSV export; then the parsers.
#include "titles/datasources/data_sources.h"

#include "app/bounded_reply.h"
#include "model/bounded_file.h"
#include "titles/datasources/table_parsers.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <exception>
#include <memory>
#include <thread>

namespace kvn {

namespace {

// The most a data source's file or web answer may hold: a table for titles
// is small, and a larger one would take the memory of the show.
constexpr qint64 kMostBytes = qint64(64) << 20;

QString tooLargeText(const QString& name)
{
    return QStringLiteral("%1 is larger than %2 MB").arg(name).arg(kMostBytes >> 20);
}

// Parses inside a try: a parser's message becomes the load's error text.
void parseInto(const DataSource& source, const QByteArray& bytes, const QString& name,
               const DataSources::LoadDone& done)
{
    std::vector<DataTable> tables;
    try {
        tables = parseDataSource(source, bytes, name);
    } catch (const std::exception& e) {
        done({}, QString::fromUtf8(e.what()));
        return;
    }
    done(std::move(tables), QString());
}

// Runs `work` on a thread of its own (a read and a parse take time the GUI
// thread has not) and calls `done` with its answer on the GUI thread, unless the
// manager went meanwhile.
void offGuiThread(DataSources* manager, std::function<void(const DataSources::LoadDone&)> work,
                  DataSources::LoadDone done)
{
    QPointer<DataSources> target(manager);
    std::thread([target, work = std::move(work), done = std::move(done)]() mutable {
        work([&](std::vector<DataTable> tables, QString error) {
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [target, done, tables = std::move(tables), error = std::move(error)]() mutable {
                    if (target)
                        done(std::move(tables), std::move(error));
                },
                Qt::QueuedConnection);
        });
    }).detach();
}

// Worker thread: the file's bytes, at most kMostBytes of them, read as
// every outside file is (model/bounded_file.h): a pipe, a device, a socket
// or a folder is refused unread, never waited on or read without end.
void readFile(const DataSource& source, const QString& path, const QString& address,
              const DataSources::LoadDone& done)
{
    QString error;
    const std::optional<QByteArray> bytes = tryReadBoundedFile(path, kMostBytes, &error);
    if (!bytes) {
        done({}, error.endsWith(QStringLiteral("larger than ") + QString::fromStdString(byteCapText(kMostBytes)))
                     ? tooLargeText(address)
                     : error);
        return;
    }
    parseInto(source, *bytes, address, done);
}

bool isWebAddress(const QString& address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace

QString& spreadsheetHost()
{
    static QString host = QStringLiteral("docs.google.com");
    return host;
}

QString spreadsheetExportAddress(const QString& address)
{
    static const QRegularExpression sheetId(QStringLiteral("/d/([\\w-]+)"));
    static const QRegularExpression grid(QStringLiteral("gid=(\\d+)"));
    const QRegularExpressionMatch id = sheetId.match(address);
    const QRegularExpressionMatch gid = grid.match(address);
    return QStringLiteral("https://") + spreadsheetHost() + QStringLiteral("/spreadsheets/d/") +
           (id.hasMatch() ? id.captured(1) : address) + QStringLiteral("/export?format=csv") +
           (gid.hasMatch() ? QStringLiteral("&gid=") + gid.captured(1) : QString());
}

QString withoutCredentials(const QString& text)
{
    static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/\\s@?#]*@"));
    QString out = text;
    return out.replace(userInfo, QStringLiteral("\\1"));
}

void DataSources::load(const DataSource& source, LoadDone done)
{
    const QString address = QString::fromStdString(source.url).trimmed();
    if (source.type == "ZoomChat") {
        parseInto(source, {}, address, done);
        return;
    }
    if (source.type == "ScoreboardOCR") {
        done(source.tables, QString());
        return;
    }
    if (address.isEmpty()) {
        done({}, QStringLiteral("No file or URL specified"));
        return;
    }
    const QString request = source.type == "Google Sheets" ? spreadsheetExportAddress(address) : address;
    if (isWebAddress(request)) {
        webLoad(source, address, request, std::move(done));
        return;
    }
    const QString path = address.startsWith(QLatin1String("file://"))
                             ? QUrl(address, QUrl::TolerantMode).toLocalFile()
                             : address;
    offGuiThread(
        this, [copy = source, path, address](const LoadDone& answer) { readFile(copy, path, address, answer); },
        std::move(done));
}

void DataSources::webLoad(const DataSource& source, const QString& address, const QString& requestAddress,
                          LoadDone done)
{
    QNetworkRequest request(QUrl(requestAddress, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Kavren/1.0"));
    // A server that accepts and then says nothing fails the load instead of
    // holding its socket open behind the reload timer.
    request.setTransferTimeout(webTimeoutMs);
    QNetworkReply* reply = network->get(request);
    const int timeoutSeconds = (webTimeoutMs + 999) / 1000;
    // A server that trickles its answer resets the transfer timeout with
    // every byte: the whole answer has a deadline too.
    const int wholeMs = 3 * webTimeoutMs;
    const QString shown = withoutCredentials(reply->url().toString());
    boundReply(reply, {.maxBytes = kMostBytes, .deadlineMs = wholeMs},
               [self = QPointer<DataSources>(this), copy = source, address, shown, wholeMs, timeoutSeconds,
                done = std::move(done)](const BoundedAnswer& answer) mutable {
                   if (!self)
                       return;
                   if (answer.cut == AnswerCut::TooLarge) {
                       done({}, tooLargeText(withoutCredentials(address)));
                       return;
                   }
                   if (answer.cut == AnswerCut::TooLate) {
                       done({}, QStringLiteral("No complete answer from %1 within %2 s").arg(shown).arg((wholeMs + 999) / 1000));
                       return;
                   }
                   if (answer.networkError == QNetworkReply::OperationCanceledError) {
                       done({}, QStringLiteral("No answer from %1 within %2 s").arg(shown).arg(timeoutSeconds));
                       return;
                   }
                   if (answer.networkError != QNetworkReply::NoError) {
                       done({}, withoutCredentials(answer.error));
                       return;
                   }
                   const qsizetype query = address.indexOf(QLatin1Char('?'));
                   const QString name = query < 0 ? address : address.left(query);
                   offGuiThread(
                       self,
                       [copy = std::move(copy), bytes = answer.body, name](const LoadDone& loaded) {
                           parseInto(copy, bytes, name, loaded);
                       },
                       std::move(done));
               });
}

}  // namespace kvn
