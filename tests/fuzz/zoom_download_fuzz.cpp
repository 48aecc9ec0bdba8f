// The Zoom installer's download: the Kavren server's offer (the bytes up to
// the first NUL, as JSON) and then the package's bytes in pieces (the
// rest; the byte after the NUL chooses their size), read as the installer
// reads them. The file name stays a name in the plug-in folder; nothing is
// stored past the offer's size; the download counts as whole only when what
// was stored is exactly the offer's size and SHA-256.
#include "fuzz_check.h"
#include "meetings/zoom/package_download.h"
#include "meetings/zoom/plugin_install.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    const char* begin = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(std::memchr(begin, 0, size));
    const std::size_t offerSize = nul ? std::size_t(nul - begin) : size;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(begin, qsizetype(offerSize)));
    const kvn::zoom::PluginOffer offer = kvn::zoom::readPluginOffer(200, document.object(), {});
    const QString name = kvn::zoom::packageFileName(offer.name);
    check(!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
          name != QLatin1String(".") && name != QLatin1String(".."));
    if (!nul || offerSize + 1 >= size)
        return 0;
    const std::size_t chunk = 1 + std::size_t(data[offerSize + 1]) * 7;
    kvn::zoom::PackageDownload download(offer.size, offer.sha256);
    QByteArray stored;
    for (std::size_t at = offerSize + 2; at < size; at += chunk) {
        const QByteArray bytes(begin + at, qsizetype(std::min(chunk, size - at)));
        if (download.take(bytes))
            stored += bytes;
    }
    check(stored.size() <= std::max<std::int64_t>(offer.size, 0));
    if (download.whole())
        check(stored.size() == offer.size &&
              QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex() == offer.sha256.toLatin1());
    return 0;
}
