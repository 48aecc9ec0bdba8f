#include "app/updater/update_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUrl>

namespace kvn::updater {

QString updateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
}

QString packageName(const QJsonObject& file)
{
    const auto usable = [](const QString& name) {
        static const QStringList reserved{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("install-update.sh"),
                                          QStringLiteral("update.log"), QStringLiteral("setup.log")};
        return reserved.contains(name) ? QString() : name;
    };
    const QString name = usable(QFileInfo(file.value(QStringLiteral("name")).toString()).fileName());
    if (!name.isEmpty())
        return name;
    return usable(QFileInfo(QUrl(file.value(QStringLiteral("url")).toString()).path()).fileName());
}

QString packagePath(const QJsonObject& file)
{
    return updateFolder() + QLatin1Char('/') + packageName(file);
}

bool packageMatches(qint64 size, const QByteArray& sha256Hex, const QJsonObject& file)
{
    const auto expectedSize = qint64(file.value(QStringLiteral("size")).toDouble(-1));
    const QString expectedDigest = file.value(QStringLiteral("sha256")).toString().toLower();
    return size == expectedSize && !expectedDigest.isEmpty() && QString::fromLatin1(sha256Hex) == expectedDigest;
}

PackageDownload::PackageDownload(const QJsonObject& file, QObject* parent)
    : QObject(parent), file_(file), name_(packageName(file)), path_(packagePath(file))
{
}

PackageDownload::~PackageDownload()
{
    // Destroyed mid-transfer (the dialog closed, the program quits): the
    // part file goes with it.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        if (part_) {
            part_->close();
            QFile::remove(partPath());
        }
    }
}

namespace {
constexpr int kSilenceMs = 60000;
constexpr int kWholeMs = 30 * 60000;
}  // namespace

bool PackageDownload::start()
{
    QDir().mkpath(updateFolder());
    part_ = new QFile(partPath(), this);
    if (name_.isEmpty() || !part_->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    network_ = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(file_.value(QStringLiteral("url")).toString())};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kSilenceMs);
    reply_ = network_->get(request);
    // Silence has its time-out; the whole package has a deadline too.
    auto* deadline = new QTimer(reply_);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply_, [this] {
        late_ = true;
        reply_->abort();
    });
    deadline->start(kWholeMs);
    connect(reply_, &QIODevice::readyRead, this, &PackageDownload::append);
    connect(reply_, &QNetworkReply::downloadProgress, this, &PackageDownload::progress);
    connect(reply_, &QNetworkReply::finished, this, &PackageDownload::onFinished);
    return true;
}

void PackageDownload::cancel()
{
    if (reply_)
        reply_->abort();
}

void PackageDownload::append()
{
    if (oversized_ || !reply_->isOpen())  // a failed reply is closed: nothing to read
        return;
    const QByteArray bytes = reply_->readAll();
    received_ += bytes.size();
    if (received_ > qint64(file_.value(QStringLiteral("size")).toDouble(-1))) {
        oversized_ = true;  // more than was signed for: nothing more is kept
        reply_->abort();
        return;
    }
    hash_.addData(bytes);
    part_->write(bytes);
}

void PackageDownload::onFinished()
{
    QNetworkReply* reply = reply_;
    reply->deleteLater();
    append();
    reply_ = nullptr;
    part_->close();
    if (oversized_)
        return fail(Outcome::Damaged, QString::fromLatin1(kDamagedText));
    if (late_)
        return fail(Outcome::Failed, QStringLiteral("Download failed: not complete within %1 minutes").arg(kWholeMs / 60000));
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return fail(Outcome::Cancelled, QStringLiteral("Download cancelled."));
    if (reply->error() != QNetworkReply::NoError)
        return fail(Outcome::Failed, QStringLiteral("Download failed: ") + reply->errorString());
    if (!packageMatches(QFileInfo(partPath()).size(), hash_.result().toHex(), file_))
        return fail(Outcome::Damaged, QString::fromLatin1(kDamagedText));
    QFile::remove(path_);
    if (!QFile::rename(partPath(), path_))
        return fail(Outcome::NotSaved, QStringLiteral("Unable to save ") + path_);
    Q_EMIT finished(Outcome::Verified, QString());
}

void PackageDownload::fail(Outcome outcome, const QString& message)
{
    QFile::remove(partPath());
    Q_EMIT finished(outcome, message);
}

}  // namespace kvn::updater
