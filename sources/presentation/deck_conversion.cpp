/*
 * Prepares a deck file for showing: a PDF passes straight through, while another deck is answered
 * from its cache folder or by the first converter that succeeds. preparePresentation names the
 * cache folder after the path and modification time, lets convertDeck fill in the slides, and adds
 * slide info and notes only when no error was set. Outside programs go through runConverter, which
 * registers each started process with the deck jobs so that quitting can kill it.
 */
#include "sources/presentation/deck_conversion.h"

#include "model/bounded_file.h"
#include "model/folders.h"
#include "platform/helper_process.h"
#include "sources/presentation/deck_jobs.h"
#include "sources/presentation/pptx/render_deck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <csignal>
#include <unistd.h>

namespace kvn {

namespace {

std::atomic<int> timeoutMs{180000};

const QStringList kSlidePatterns{"*.png", "*.PNG", "*.jpg", "*.jpeg", "*.JPG"};

// One lock per cache key: two jobs of one deck version convert in turn, and
// the second finds the first one's result.
std::shared_ptr<std::mutex> cacheLock(const QString& key)
{
    // guard covers just the lookup, so decks with different keys convert in parallel. The map
    // holds weak pointers: a mutex lives only while some job holds it, and a later job finds the
    // pointer expired and makes a new one.
    static std::mutex guard;
    static std::map<QString, std::weak_ptr<std::mutex>> locks;
    std::lock_guard lock(guard);
    std::shared_ptr<std::mutex> held = locks[key].lock();
    if (!held) {
        held = std::make_shared<std::mutex>();
        locks[key] = held;
    }
    return held;
}

// A PDF is taken only when whole: its header and its end-of-file marker.
bool isCompletePdf(const QString& path)
{
    QFile file;
    if (!openPlainFile(file, path) || file.size() < 16)
        return false;
    if (!file.read(5).startsWith("%PDF-"))
        return false;
    // The marker is looked for in the last 1024 bytes, since other bytes may follow it. For a
    // 600-byte file the offset would be negative, so max starts the search at 0.
    file.seek(std::max<qint64>(0, file.size() - 1024));
    return file.readAll().contains("%%EOF");
}

bool cachedResult(PresentationDeck& out, const QString& cacheFolder, const QString& pdfName)
{
    // Slide pictures win over a PDF, and the first folder holding any is taken. "builtin1" is
    // where convertDeck lets the built-in renderer write.
    for (const QString& folder : {cacheFolder, cacheFolder + "/slides", cacheFolder + "/builtin1"})
        if (!listSlideImages(folder).isEmpty()) {
            out.slidesFolder = folder;
            out.method = QStringLiteral("cache");
            return true;
        }
    const QString pdf = cacheFolder + '/' + pdfName;
    // The content is not checked again: convertWithLibreOffice moves a PDF to this name only after
    // isCompletePdf accepted it.
    if (QFileInfo(pdf).isFile()) {
        out.pdfPath = pdf;
        out.method = QStringLiteral("cache");
        return true;
    }
    return false;
}

// PowerPoint's export into a private folder, its pictures moved into the
// cache afterwards. Only where PowerShell exists (never on Linux).
bool convertWithPowerPoint(PresentationDeck& out, const QString& deckPath, const QString& cacheFolder)
{
    const QString powershell = QStandardPaths::findExecutable(QStringLiteral("powershell.exe"));
    if (powershell.isEmpty())
        return false;
    // Lying inside the cache folder, the work folder shares its file system, so the pictures are
    // moved rather than copied. It is deleted on every return. listSlideImages does not descend
    // into subfolders, so its contents never count as cached slides.
    QTemporaryDir work(cacheFolder + "/.powerpoint-XXXXXX");
    if (!work.isValid())
        return false;
    runConverter(powershell, {"-NoProfile", "-NonInteractive", "-Command", powerPointScript(deckPath, work.path())},
                 nullptr, converterTimeoutMs());
    const QStringList pictures = listSlideImages(work.path());
    if (pictures.isEmpty())
        return false;
    for (const QString& picture : pictures)
        QFile::rename(picture, cacheFolder + '/' + QFileInfo(picture).fileName());
    if (listSlideImages(cacheFolder).isEmpty())
        return false;
    out.slidesFolder = cacheFolder;
    out.method = QStringLiteral("PowerPoint");
    return true;
}

QString sofficeProgram()
{
    for (const char* installed : {"C:/Program Files/LibreOffice/program/soffice.exe",
                                  "C:/Program Files (x86)/LibreOffice/program/soffice.exe"})
        if (QFileInfo(QLatin1String(installed)).isFile())
            return QLatin1String(installed);
    const QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return found.isEmpty() ? found : QFileInfo(found).absoluteFilePath();
}

// soffice with a profile of its own per run (two conversions never share
// one, and the user's is never touched), writing into a private folder.
bool convertWithLibreOffice(PresentationDeck& out, const QString& deckPath, const QString& cacheFolder,
                            const QString& pdfName)
{
    const QString soffice = sofficeProgram();
    if (soffice.isEmpty())
        return false;
    QTemporaryDir work(cacheFolder + "/.libreoffice-XXXXXX");
    if (!work.isValid())
        return false;
    const QString profile = work.path() + "/profile";
    const QString outDir = work.path() + "/out";
    QDir().mkpath(outDir);
    // Absolute paths: a deck named "-x.pptx" is never read as an option.
    runConverter(soffice,
                 {"-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(), "--headless", "--convert-to",
                  "pdf", "--outdir", QFileInfo(outDir).absoluteFilePath(), QFileInfo(deckPath).absoluteFilePath()},
                 nullptr, converterTimeoutMs());
    const QString made = outDir + '/' + pdfName;
    const QString target = cacheFolder + '/' + pdfName;
    // The exit code is not consulted; a whole PDF at the expected place decides. QFile::rename
    // does not replace an existing file, and its failure counts as no conversion, so convertDeck
    // goes on to its next choice.
    if (!isCompletePdf(made) || !QFile::rename(made, target))
        return false;
    out.pdfPath = target;
    out.method = QStringLiteral("LibreOffice");
    return true;
}

QString needsConverterText(const QString& suffix)
{
    return QStringLiteral("A .%1 file needs Microsoft PowerPoint, Keynote or LibreOffice on this computer. Save it as "
                          ".pptx or PDF: those open without them.")
        .arg(suffix);
}

}  // namespace

void setConverterTimeoutMs(int ms) { timeoutMs = ms; }

int converterTimeoutMs() { return timeoutMs; }

QString deckCacheKey(const QString& deckPath, qint64 modifiedMs)
{
    // The hash part has a fixed length, so no separator is needed: a time of 1700000000000 gives
    // 16 + 13 = 29 characters. Saving the deck changes the time and so leads to a new folder.
    const QByteArray digest = QCryptographicHash::hash(deckPath.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest.left(16)) + QString::number(modifiedMs);
}

QString deckCacheFolder(const QString& deckPath)
{
    const qint64 modified = QFileInfo(deckPath).lastModified().toMSecsSinceEpoch();
    return dataFolder() + "/presentations/" + deckCacheKey(deckPath, modified);
}

bool naturalLess(const QString& a, const QString& b)
{
    // "Slide2.PNG" and "Slide10.PNG" share the text "Slide", so "2" and "10" are compared: one
    // digit is fewer than two, and slide 2 comes first, where plain text order would put slide 10
    // first. What follows the number is not looked at, so "Slide02.PNG" and "Slide2.PNG" count as
    // equal.
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    const QRegularExpressionMatch ma = digits.match(a);
    const QRegularExpressionMatch mb = digits.match(b);
    if (ma.hasMatch() && mb.hasMatch() && a.left(ma.capturedStart()) == b.left(mb.capturedStart())) {
        // Compared as numbers of any length: leading zeros dropped, then by length and digits.
        QString na = ma.captured(1), nb = mb.captured(1);
        while (na.size() > 1 && na.startsWith('0'))
            na.remove(0, 1);
        while (nb.size() > 1 && nb.startsWith('0'))
            nb.remove(0, 1);
        return na.size() != nb.size() ? na.size() < nb.size() : na < nb;
    }
    return a < b;
}

QStringList listSlideImages(const QString& folder)
{
    // A folder that does not exist gives an empty list, which lets cachedResult probe folders
    // without testing for them first.
    QStringList names = QDir(folder).entryList(kSlidePatterns, QDir::Files);
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), naturalLess);
    QStringList paths;
    for (const QString& name : names)
        paths << folder + '/' + name;
    return paths;
}

bool isOpenXmlDeck(const QString& path)
{
    static const QStringList suffixes{"pptx", "pptm", "ppsx", "ppsm", "potx"};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

QStringList splitNotesText(const QString& text)
{
    QString t = text;
    if (t.endsWith('\n'))
        t.chop(1);
    // Empty entries are kept, so that an entry's index stays that of its slide: "A", two
    // separators and "C" give three entries, the middle one empty.
    return t.split(QChar(0x1E));
}

QString powerPointScript(const QString& deckPath, const QString& folder)
{
    // PowerShell ends a single-quoted string at the curly quotes U+2018 to U+201B as well as at
    // the plain one, and reads a doubled quote as the character itself: "O'Neil.pptx" becomes
    // "O''Neil.pptx".
    const auto quoted = [](const QString& path) {
        QString native = QDir::toNativeSeparators(path);
        native.replace('/', '\\');
        QString out;
        for (const QChar c : native) {
            out += c;
            if (c == '\'' || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A) || c == QChar(0x201B))
                out += c;
        }
        return out;
    };
    // The two-argument form of arg fills both places in one pass, so a deck path that itself
    // contains "%2" stays as it is. PowerPoint runs as a single instance, which may be the user's
    // own, hence Quit only when no presentation is left open.
    return QStringLiteral("$ErrorActionPreference='Stop'; $app = New-Object -ComObject PowerPoint.Application; $p = "
                          "$app.Presentations.Open('%1', $true, $false, $false); $p.Export('%2', 'PNG', 1920, 1080); "
                          "$p.Close(); if ($app.Presentations.Count -eq 0) { $app.Quit() }")
        .arg(quoted(deckPath), quoted(folder));
}

bool runConverter(const QString& program, const QStringList& arguments, QString* output, int timeout)
{
    if (deckJobsQuitting())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A private home: soffice writes into it, never into the user's.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (home.isValid())
        environment.insert(QStringLiteral("HOME"), home.path());
    process.setProcessEnvironment(environment);
    // A process group of its own, so that its helpers die with it.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
    countWhileRunning(process);
    if (!process.waitForStarted(5000)) {
        if (output)
            *output = "Unable to start " + program;
        return false;
    }
    const long long pid = process.processId();
    // Closes the gap since the quitting test above: if quitting began meanwhile,
    // addConverterProcess kills the group at once and the wait below ends early. The child leads a
    // group whose id is its pid, so kill with -pid reaches its helpers too.
    addConverterProcess(pid);
    const bool finished = process.waitForFinished(timeout);
    if (output)
        *output = QString::fromUtf8(process.readAll()).left(300);
    // Settled before the kill and the second wait, so a program that overran its time stays a
    // failure although it has ended by then.
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    ::kill(pid_t(-pid), SIGKILL);  // whatever of its group is left
    if (!finished)
        process.waitForFinished(2000);
    removeConverterProcess(pid);
    return ok;
}

void convertDeck(PresentationDeck& out, const QString& deckPath, const QString& cacheFolder)
{
    const QFileInfo deck(deckPath);
    if (!deck.isFile()) {
        out.error = QStringLiteral("File not found");
        return;
    }
    const QString suffix = deck.suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        out.pdfPath = deckPath;
        out.method = QStringLiteral("pdf");
        return;
    }
    // completeBaseName drops the last suffix alone: "talk.v2.pptx" gives "talk.v2.pdf", the name
    // soffice gives its output.
    const QString pdfName = deck.completeBaseName() + ".pdf";
    // Must be declared before the lock_guard: locals are destroyed in reverse order, so the mutex
    // is unlocked before the last pointer to it can go.
    const std::shared_ptr<std::mutex> keyLock = cacheLock(cacheFolder);
    std::lock_guard converting(*keyLock);
    if (cachedResult(out, cacheFolder, pdfName))
        return;
    if (!QDir().mkpath(cacheFolder)) {
        out.error = "Cannot write to " + cacheFolder;
        return;
    }
    if (suffix != QLatin1String("key") && convertWithPowerPoint(out, deckPath, cacheFolder))
        return;
    if (convertWithLibreOffice(out, deckPath, cacheFolder, pdfName))
        return;
    // Other formats, such as "ppt", have no built-in renderer and end with the text naming the
    // programs that could open them.
    if (isOpenXmlDeck(deckPath)) {
        QString message;
        if (pptx::renderDeck(deckPath, cacheFolder + "/builtin1", &message)) {
            out.slidesFolder = cacheFolder + "/builtin1";
            out.method = QStringLiteral("built-in");
        } else {
            out.error = message;
        }
        return;
    }
    out.error = needsConverterText(suffix);
}

PresentationDeck preparePresentation(const QString& deckPath)
{
    PresentationDeck deck;
    const QString cacheFolder = deckCacheFolder(deckPath);
    convertDeck(deck, deckPath, cacheFolder);
    if (!deck.error.isEmpty())
        return deck;
    if (isOpenXmlDeck(deckPath))
        deck.info = readDeckInfo(deckPath, cacheFolder + "/media");
    // Optional for each kind of deck: when the file cannot be opened, notes stays empty and the
    // deck is still good.
    QFile notes(cacheFolder + "/notes.txt");
    if (notes.open(QIODevice::ReadOnly))
        deck.notes = splitNotesText(QString::fromUtf8(notes.readAll()));
    return deck;
}

}  // namespace kvn
