// Script files: only regular files, the size checked before reading and the
// read bounded, so that a device or a FIFO named by a peer can neither hang
// the GUI thread nor fill the memory; then the Markdown simplifier.
#include "production/presenter/prompt_script.h"

#include "production/presenter/prompt_model.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn::presenter {

namespace {

bool fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

struct Replacement {
    QRegularExpression pattern;
    QString with;
};

const std::vector<Replacement>& inlineReplacements()
{
    static const std::vector<Replacement> list = {
        {QRegularExpression(QStringLiteral(R"(!\[([^\]]*)\]\([^)]*\))")), QStringLiteral("\\1")},   // images
        {QRegularExpression(QStringLiteral(R"(\[([^\]]+)\]\([^)]*\))")), QStringLiteral("\\1")},    // links
        {QRegularExpression(QStringLiteral(R"((\*\*|__)(.+?)\1)")), QStringLiteral("\\2")},         // bold
        {QRegularExpression(QStringLiteral(R"((?<![\w*])[*_]([^*_]+)[*_](?![\w*]))")), QStringLiteral("\\1")},
        {QRegularExpression(QStringLiteral("`")), QString()},
        {QRegularExpression(QStringLiteral(R"(^\s*>\s?)")), QString()},                             // quotes
        {QRegularExpression(QStringLiteral(R"(^(\s*)[-*+]\s+)")), QStringLiteral("\\1\u2022 ")},    // list items
    };
    return list;
}

}  // namespace

bool loadScript(const std::string& path, QString& text, std::string* error)
{
    const std::string unable = "Unable to open " + path;
    if (path.empty())
        return fail(error, unable);
    // O_NONBLOCK: opening a FIFO returns at once; it is refused below as no regular file.
    const int fd = ::open(QFile::encodeName(QString::fromStdString(path)).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(error, unable);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))  // a folder, a device, a FIFO
        return fail(error, unable);
    if (status.st_size > kMaxScriptBytes)
        return fail(error, "The file is too large for a script");
    // The file may have grown since it was measured: read on to one byte
    // past the limit, never further.
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size) + 1);
    char chunk[65536];
    while (bytes.size() <= kMaxScriptBytes) {
        const std::size_t want = std::min<std::size_t>(sizeof chunk, std::size_t(kMaxScriptBytes + 1 - bytes.size()));
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(error, unable);
        if (n == 0)
            break;
        bytes.append(chunk, qsizetype(n));
    }
    if (bytes.size() > kMaxScriptBytes)
        return fail(error, "The file is too large for a script");
    QString script = QString::fromUtf8(bytes);
    if (script.startsWith(QChar(0xFEFF)))
        script.remove(0, 1);
    script = normaliseLineEnds(script);
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown"))
        script = simplifyMarkdown(script);
    text = script;
    return true;
}

QString simplifyMarkdown(const QString& markdown)
{
    static const QRegularExpression rule(QStringLiteral(R"(^\s*(-{3,}|\*{3,}|_{3,})\s*$)"));
    const QStringList lines = markdown.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    QStringList out;
    out.reserve(lines.size());
    bool code = false;
    for (const QString& line : lines) {
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            code = !code;
            continue;
        }
        if (code) {
            out.push_back(line);
            continue;
        }
        if (rule.match(line).hasMatch()) {
            out.push_back(QString());
            continue;
        }
        QString plain = line;
        for (const Replacement& r : inlineReplacements())
            plain.replace(r.pattern, r.with);
        out.push_back(plain);
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace kvn::presenter
