#pragma once
// A plug-in package as it downloads: what comes is counted and its SHA-256
// taken as it comes, never past the offer's size; the download is the
// offer's package only with exactly its size and digest. GUI thread (the
// transfer's reads).
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <cstdint>

namespace kvn::zoom {

class PackageDownload {
public:
    // `sha256` in lower-case hexadecimal, as the offer gives it.
    PackageDownload(std::int64_t size, QString sha256);

    // Whether to store the next bytes: false once more came than the
    // size, and for everything after (the transfer is to stop).
    bool take(const QByteArray& bytes);
    bool tooLong() const { return tooLong_; }
    std::int64_t received() const { return received_; }
    // Exactly the offer's size came, and its digest is the offer's.
    bool whole();

private:
    std::int64_t size_;
    QString sha256_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    std::int64_t received_ = 0;
    bool tooLong_ = false;
};

}  // namespace kvn::zoom
