/*
 * Counts and hashes a package piece by piece: take() gets the bytes in order of arrival, and
 * whole() judges once the last are in.
 */
#include "meetings/zoom/package_download.h"

#include <utility>

namespace kvn::zoom {

PackageDownload::PackageDownload(std::int64_t size, QString sha256) : size_(size), sha256_(std::move(sha256)) {}

bool PackageDownload::take(const QByteArray& bytes)
{
    if (tooLong_)
        return false;
    received_ += bytes.size();
    if (received_ > size_) {
        // Longer than the package can be: nothing more is stored.
        tooLong_ = true;
        return false;
    }
    hash_.addData(bytes);
    return true;
}

bool PackageDownload::whole()
{
    // An offer without a size or a digest matches nothing, not even an empty download.
    return !tooLong_ && size_ > 0 && received_ == size_ && !sha256_.isEmpty() &&
           QString::fromLatin1(hash_.result().toHex()) == sha256_;
}

}  // namespace kvn::zoom
