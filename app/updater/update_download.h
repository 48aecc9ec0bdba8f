#pragma once
// The package download: into "<cache>/updates/<name>.part", hashed with
// SHA-256 as it arrives, and renamed to the package path only when its size
// and digest match the signed answer's file record. A download that passes
// the record's size is damaged and stops there. A partial, cancelled or
// damaged download never keeps its part file. GUI thread.
#include <QCryptographicHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace kvn::updater {

// Qt's writable cache location followed by "/updates".
QString updateFolder();
// The file-name part of the record's "name", else of the path of its "url"
// (no query, no fragment); empty for "." and "..", and for the names of the
// installer's own files beside the package (the script and its logs), which
// would overwrite the verified package or be overwritten by it.
QString packageName(const QJsonObject& file);
QString packagePath(const QJsonObject& file);

// True when `size` equals the record's "size" (a whole number) and the
// lower-case hex digest equals its "sha256" in any case.
bool packageMatches(qint64 size, const QByteArray& sha256Hex, const QJsonObject& file);

inline constexpr char kDamagedText[] = "The downloaded file is damaged (size / SHA-256 do not match). Try again.";

class PackageDownload : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Verified, Cancelled, Failed, Damaged, NotSaved };

    PackageDownload(const QJsonObject& file, QObject* parent);
    ~PackageDownload() override;

    // Creates the update folder, opens the part file and sends the request;
    // false when the part file cannot be opened (nothing was sent).
    bool start();
    // Aborts the transfer; finished(Cancelled) follows.
    void cancel();

    QString name() const { return name_; }
    QString path() const { return path_; }
    QString partPath() const { return path_ + QStringLiteral(".part"); }

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    // `message` is the status text for every outcome but Verified.
    void finished(kvn::updater::PackageDownload::Outcome outcome, const QString& message);

private:
    void append();
    void onFinished();
    void fail(Outcome outcome, const QString& message);

    QJsonObject file_;
    QString name_;
    QString path_;
    QFile* part_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    qint64 received_ = 0;
    bool oversized_ = false;
    bool late_ = false;  // cut off at the whole download's deadline
};

}  // namespace kvn::updater
