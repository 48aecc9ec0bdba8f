/*
 * Moves JSON documents between files and the settings pages without blocking the window. Paths are
 * asked for first, the file work then runs on a worker, and that work returns a closure which
 * reports or applies the result on the GUI thread. Failures travel as text, where an empty string
 * means success, so the worker itself never shows a message.
 */
#include "ui/settings/settings_files.h"

#include "model/bounded_file.h"
#include "platform/private_file.h"
#include "ui/kit/save_dialog.h"
#include "ui/settings/file_work.h"
#include "ui/windows/message_boxes.h"

#include <QFile>
#include <QFileDialog>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// The largest JSON file the settings pages import.
constexpr qint64 kMaxJsonImportBytes = qint64(16) << 20;

const QString kFileWarningTitle = QStringLiteral("Kavren");

}  // namespace

SettingsFormatRegistry& settingsFormats()
{
    static SettingsFormatRegistry formats;
    return formats;
}

// Parse errors are turned into text here and do not reach the caller. `document` is assigned only
// after parsing has succeeded, so a failure leaves it as it was.
QString readJsonFile(const QString& path, Json& document, bool* othersFile)
{
    QString why;
    const std::optional<QByteArray> read = tryReadBoundedFile(path, kMaxJsonImportBytes, &why, othersFile);
    if (!read)
        return why;
    const QByteArray& text = *read;
    try {
        document = parseJson(std::string_view(text.constData(), std::size_t(text.size())));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

void openJsonFile(QWidget* button, const QString& title, std::function<GuiStep(const Json&)> take)
{
    QWidget* parent = button->window();
    const QString path =
        QFileDialog::getOpenFileName(parent, title, QString(), QStringLiteral("JSON (*.json);;All Files (*)"));
    if (path.isEmpty())
        return;
    // `path` and `take` are owned by the closure, as this function returns before the worker is
    // done.
    readBeside(parent, button, [path, take = std::move(take)]() -> GuiStep {
        Json document;
        QString failure = readJsonFile(path, document);
        if (failure.isEmpty()) {
            // A member of the wrong type throws while the document is taken.
            try {
                // The catch covers `take` on the worker, not the step it returns, which runs later
                // on the GUI thread.
                return take(document);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        }
        return [failure] { showWarning(QStringLiteral("Unable to import file: ") + failure, kFileWarningTitle); };
    });
}

QString writeJsonText(const QString& path, const Json& document)
{
    // A settings export is this user's own, as settings.json is.
    const std::string text = dumpJson(document, 2);
    QString error;
    if (!writePrivateFile(path, QByteArray::fromStdString(text), &error))
        return error;
    return {};
}

// Takes the document by value and moves it into the work, so the caller's settings may change
// during the write.
void writeJsonFile(const QString& path, Json document)
{
    writeBeside([path, document = std::move(document)]() -> GuiStep {
        const QString failure = writeJsonText(path, document);
        return [failure] {
            if (failure.isEmpty())
                showToast(QStringLiteral("Exported"), 2500);
            else
                showWarning(QStringLiteral("Export failed: ") + failure, kFileWarningTitle);
        };
    });
}

void saveJsonFile(QWidget* parent, const QString& title, const QString& proposedName, Json document)
{
    const QString path = askSaveFileName(parent, title, proposedName, QStringLiteral("JSON (*.json)"));
    if (!path.isEmpty())
        writeJsonFile(path, std::move(document));
}

}  // namespace kvn
