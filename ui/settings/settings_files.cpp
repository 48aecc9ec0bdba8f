#include "ui/settings/settings_files.h"

#include "ui/windows/message_boxes.h"

#include <QFile>
#include <QFileDialog>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

const QString kFileWarningTitle = QStringLiteral("Kavren");

}  // namespace

SettingsFormatRegistry& settingsFormats()
{
    static SettingsFormatRegistry formats;
    return formats;
}

bool readJsonFile(const QString& path, Json& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showWarning(QStringLiteral("Unable to import file: ") + file.errorString(), kFileWarningTitle);
        return false;
    }
    const QByteArray text = file.readAll();
    try {
        document = parseJson(std::string_view(text.constData(), std::size_t(text.size())));
    } catch (const std::exception& e) {
        showWarning(QStringLiteral("Unable to import file: %1").arg(QString::fromUtf8(e.what())), kFileWarningTitle);
        return false;
    }
    return true;
}

Json openJsonFile(QWidget* parent, const QString& title, bool& ok)
{
    ok = false;
    const QString path =
        QFileDialog::getOpenFileName(parent, title, QString(), QStringLiteral("JSON (*.json);;All Files (*)"));
    Json document;
    if (path.isEmpty() || !readJsonFile(path, document))
        return nullptr;
    ok = true;
    return document;
}

void writeJsonFile(const QString& path, const Json& document)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        showWarning(QStringLiteral("Export failed: ") + file.errorString(), kFileWarningTitle);
        return;
    }
    const std::string text = dumpJson(document, 2);
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
        showWarning(QStringLiteral("Export failed: ") + file.errorString(), kFileWarningTitle);
        return;
    }
    showToast(QStringLiteral("Exported"), 2500);
}

void saveJsonFile(QWidget* parent, const QString& title, const QString& proposedName, const Json& document)
{
    const QString path = QFileDialog::getSaveFileName(parent, title, proposedName, QStringLiteral("JSON (*.json)"));
    if (!path.isEmpty())
        writeJsonFile(path, document);
}

}  // namespace kvn
