// What the update service answers and what the updater keeps of it: the
// answer's signature header (which the built-in key never accepts from
// these bytes), a signed answer's object as the check takes it (the offer,
// the changelog it caches), and the notices read back from the cached
// changelog (any file of this user's may stand there): What's New and the
// update dialog's HTML. The first byte picks which.
#include "app/updater/update_check.h"
#include "app/updater/update_notices.h"
#include "app/updater/update_signature.h"
#include "fuzz_check.h"
#include "fuzz_files.h"
#include "model/folders.h"
#include "model/qt_json.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static QTemporaryDir data;
    kvn::setDataFolderOverride(data.path());  // where the changelog is cached
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::updater;
    using kvn::fuzz::check;
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: {
        // The header's text before the first line end, the body after it.
        const qsizetype end = bytes.indexOf('\n');
        check(!answerSigned(end < 0 ? QByteArray() : bytes.mid(end + 1), bytes.left(std::max<qsizetype>(end, 0))));
        break;
    }
    case 1: {
        const QJsonDocument answer = kvn::readQtJson(bytes);
        if (!answer.isObject())
            break;  // "the answer is not a JSON object"
        onCheckAnswer(200, answer.object(), QString(), false);
        (void)changelogHtml(updateInfo());
        (void)whatsNewChangelog(cachedChangelogPath(), QString());
        updateInfo() = UpdateInfo{};
        break;
    }
    default: {
        const QString cached = kvn::fuzz::inputFile(QStringLiteral("changelog.json"), data + 1, size - 1);
        const QJsonArray changelog = whatsNewChangelog(cached, QString());
        (void)whatsNewBody(changelog, QStringLiteral("ru"));
        (void)changelogHtml(readJsonArray(cached), QStringLiteral("en"));
        (void)whatsNewHeader(firstVersion(changelog));
        break;
    }
    }
    return 0;
}
