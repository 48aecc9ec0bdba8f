// Title files as a user or a download brings them: the first byte picks the
// kind (a ".kavrtitle" layer document, a ".gtxml" GT document, a ".gtzip" GT
// package), the rest is the file. What reads as a title is drawn once, as a
// title input would draw it, into a small picture.
#include "titles/draw_ctx.h"
#include "titles/gt_import.h"
#include "titles/title_files.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkProxy>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace {

void draw(const kvn::titles::TplPtr& title)
{
    QImage picture(192, 108, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    kvn::titles::DrawCtx context = kvn::titles::DrawCtx::begin(painter, 192, 108, 500, 1, -1);
    context.text = [](const std::string& name) { return name; };
    context.field = [](const std::string&) { return nullptr; };
    kvn::titles::drawGuarded(painter, [&] { title->draw(context); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    // Pictures at web addresses go to a proxy that refuses at once: a title
    // asks for them, nothing leaves the machine.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir folder;
    static const char* const suffixes[] = {".kavrtitle", ".gtxml", ".gtzip"};
    const QString path = folder.path() + QStringLiteral("/title") + QString::fromLatin1(suffixes[data[0] % 3]);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    std::optional<kvn::Json> document;
    if (data[0] % 3 == 0) {
        document = kvn::titles::readTitleJson(path);
    } else {
        QString error;
        document = kvn::titles::gtTitleDefinition(path, &error);
        if (!document && error.isEmpty())
            abort();  // a refusal always says why
    }
    if (document) {
        if (!document->is_object())
            abort();
        kvn::titles::layerFields(*document);
        draw(kvn::titles::makeCustom(*document, path));
    }
    return 0;
}
