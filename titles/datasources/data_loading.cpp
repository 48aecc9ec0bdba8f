// Where a data source's bytes come from: its own tables, a local file, a
// file URL, an http(s) address or a spreadsheet link rewritten to the
// service's CSV export; then the parsers.
#include "titles/datasources/data_sources.h"

#include "app/bounded_reply.h"
#include "model/bounded_file.h"
#include "titles/datasources/data_memory.h"
#include "titles/datasources/table_parsers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <exception>
#include <memory>
#include <pthread.h>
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

// A load's answer where it was made: the tables, or none and the reason.
using Answer = std::function<void(std::vector<DataTable> tables, QString error)>;

// Parses inside a try: a parser's message becomes the load's error text.
// What the parse allocates is counted in `charge`, which then keeps what
// the tables hold.
void parseInto(const DataSource& source, const QByteArray& bytes, const QString& name, DataCharge& charge,
               const Answer& done)
{
    std::vector<DataTable> tables;
    try {
        tables = parseDataSource(source, bytes, name, &charge);
    } catch (const std::exception& e) {
        done({}, QString::fromUtf8(e.what()));
        return;
    }
    charge.keep(tableBytes(tables));
    done(std::move(tables), QString());
}

// Runs `work` on a thread of its own (a read and a parse take time the GUI
// thread has not; named for the judges that count the loads left running)
// and calls `done` with its answer on the GUI thread, unless the manager
// went meanwhile.
void offGuiThread(DataSources* manager, std::shared_ptr<DataCharge> charge,
                  std::function<void(DataCharge&, const Answer&)> work, DataSources::ChargedDone done)
{
    QPointer<DataSources> target(manager);
    std::thread([target, charge = std::move(charge), work = std::move(work), done = std::move(done)]() mutable {
        pthread_setname_np(pthread_self(), "kvn-datasource");
        DataCharge& memory = *charge;
        // Answered once: the charge goes with the answer, so that nothing
        // here holds the tables' part of the budget once they are stored.
        work(memory, [&](std::vector<DataTable> tables, QString error) {
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [target, done, charge = std::move(charge), tables = std::move(tables), error = std::move(error)]() mutable {
                    if (target)
                        done(std::move(tables), std::move(error), std::move(charge));
                },
                Qt::QueuedConnection);
        });
    }).detach();
}

// Worker thread: the file's bytes, at most kMostBytes of them, read as
// every outside file is (model/bounded_file.h): a pipe, a device, a socket
// or a folder is refused unread, never waited on or read without end. They
// are counted in the show's memory before they are read.
void readFile(const DataSource& source, const QString& path, const QString& address, DataCharge& charge,
              const Answer& done)
{
    QString error;
    try {
        charge.take(std::size_t(std::clamp<qint64>(QFileInfo(path).size(), 0, kMostBytes)));
    } catch (const std::exception& e) {
        done({}, QString::fromUtf8(e.what()));
        return;
    }
    const std::optional<QByteArray> bytes = tryReadBoundedFile(path, kMostBytes, &error);
    if (!bytes) {
        done({}, error.endsWith(QStringLiteral("larger than ") + QString::fromStdString(byteCapText(kMostBytes)))
                     ? tooLargeText(address)
                     : error);
        return;
    }
    parseInto(source, *bytes, address, charge, done);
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
    loadCharged(source, [done = std::move(done)](std::vector<DataTable> tables, QString error,
                                                 const std::shared_ptr<DataCharge>&) {
        done(std::move(tables), std::move(error));
    });
}

void DataSources::loadCharged(const DataSource& source, ChargedDone given)
{
    // An answer for a show since replaced is dropped.
    auto charge = std::make_shared<DataCharge>(memory_);
    ChargedDone done = [self = QPointer<DataSources>(this), given = std::move(given)](
                           std::vector<DataTable> tables, QString error, std::shared_ptr<DataCharge> charge) {
        if (self && charge->account() == self->memory_)
            given(std::move(tables), std::move(error), std::move(charge));
    };
    const QString address = QString::fromStdString(source.url).trimmed();
    if (source.type == "ZoomChat") {
        parseInto(source, {}, address, *charge,
                  [&](std::vector<DataTable> tables, QString error) { done(std::move(tables), std::move(error), charge); });
        return;
    }
    if (source.type == "ScoreboardOCR") {
        done(source.tables, QString(), charge);
        return;
    }
    if (address.isEmpty()) {
        done({}, QStringLiteral("No file or URL specified"), charge);
        return;
    }
    const QString request = source.type == "Google Sheets" ? spreadsheetExportAddress(address) : address;
    if (isWebAddress(request)) {
        webLoad(source, address, request, std::move(charge), std::move(done));
        return;
    }
    const QString path = address.startsWith(QLatin1String("file://"))
                             ? QUrl(address, QUrl::TolerantMode).toLocalFile()
                             : address;
    offGuiThread(
        this, std::move(charge),
        [copy = source, path, address](DataCharge& memory, const Answer& answer) {
            readFile(copy, path, address, memory, answer);
        },
        std::move(done));
}

void DataSources::webLoad(const DataSource& source, const QString& address, const QString& requestAddress,
                          std::shared_ptr<DataCharge> charge, ChargedDone done)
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
                charge = std::move(charge), done = std::move(done)](const BoundedAnswer& answer) mutable {
                   if (!self)
                       return;
                   const auto fail = [&](const QString& error) { done({}, error, charge); };
                   if (answer.cut == AnswerCut::TooLarge)
                       return fail(tooLargeText(withoutCredentials(address)));
                   if (answer.cut == AnswerCut::TooLate)
                       return fail(QStringLiteral("No complete answer from %1 within %2 s").arg(shown).arg((wholeMs + 999) / 1000));
                   if (answer.networkError == QNetworkReply::OperationCanceledError)
                       return fail(QStringLiteral("No answer from %1 within %2 s").arg(shown).arg(timeoutSeconds));
                   if (answer.networkError != QNetworkReply::NoError)
                       return fail(withoutCredentials(answer.error));
                   const qsizetype query = address.indexOf(QLatin1Char('?'));
                   const QString name = query < 0 ? address : address.left(query);
                   offGuiThread(
                       self, std::move(charge),
                       [copy = std::move(copy), bytes = answer.body, name](DataCharge& memory, const Answer& loaded) {
                           // The answer came whole, within its cap: counted as it is parsed.
                           try {
                               memory.take(std::size_t(bytes.size()));
                           } catch (const std::exception& e) {
                               loaded({}, QString::fromUtf8(e.what()));
                               return;
                           }
                           parseInto(copy, bytes, name, memory, loaded);
                       },
                       std::move(done));
               });
}

}  // namespace kvn
