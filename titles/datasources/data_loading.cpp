// Where a data source's bytes come from: its own tables, a local file, a
// file URL, an http(s) address or a spreadsheet link rewritten to the
// service's CSV export; then the parsers.
#include "titles/datasources/data_sources.h"
#include "titles/datasources/table_parsers.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <exception>

namespace kvn {

namespace {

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        done({}, file.errorString());
        return;
    }
    parseInto(source, file.readAll(), address, done);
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
    connect(reply, &QNetworkReply::finished, this,
            [reply, copy = source, address, done = std::move(done), timeoutSeconds] {
                reply->deleteLater();
                if (reply->error() == QNetworkReply::OperationCanceledError) {
                    done({}, QStringLiteral("No answer from %1 within %2 s")
                                 .arg(withoutCredentials(reply->url().toString()))
                                 .arg(timeoutSeconds));
                    return;
                }
                if (reply->error() != QNetworkReply::NoError) {
                    done({}, withoutCredentials(reply->errorString()));
                    return;
                }
                const qsizetype query = address.indexOf(QLatin1Char('?'));
                parseInto(copy, reply->readAll(), query < 0 ? address : address.left(query), done);
            });
}

}  // namespace kvn
