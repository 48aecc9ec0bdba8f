/*
 * Builds the Python environment by running a queue of command-line steps in one QProcess and
 * showing their output in a log. openPythonSetup() makes the widgets and handlers; a click on
 * Install calls install(), which fills the queue according to what is already on disk and calls
 * the runner. The runner starts one step and returns; the finished handler calls it again until
 * the queue is empty, when finish() stores the settings and announces the change. A failed step
 * ends the chain and enables the button for another try.
 */
#include "sources/custom/python_setup.h"

#include "model/folders.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "platform/helper_process.h"
#include "sources/custom/custom_hub.h"
#include "sources/custom/python_env.h"
#include "ui/windows/window.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QVBoxLayout>

#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

// Part of the download address. The digest in the settings must belong to the package of this very
// version, so changing one calls for changing the other.
constexpr const char* kPythonVersion = "3.12.10";

// One command of the queue. Program and arguments go to QProcess separately, with no shell
// between, so a folder name with blanks stays one argument.
struct SetupStep {
    QString program;
    QStringList arguments;
};

// State shared by the handlers of one window. The line edit, the log and the process are children
// of that window and are not owned here; queue holds the steps not yet started.
struct Setup {
    QLineEdit* packages = nullptr;
    QPlainTextEdit* log = nullptr;
    QPushButton* install = nullptr;
    QProcess* process = nullptr;
    std::deque<SetupStep> queue;
    std::function<void()> runner;
};

QString storedPackages()
{
    const Json custom = settingsExt(Store::instance(), "custom");
    if (custom.is_object() && custom.contains("packages") && custom["packages"].is_string())
        return QString::fromStdString(custom["packages"].get<std::string>());
    return {};
}

void appendParagraph(QPlainTextEdit* log, const QString& text)
{
    log->appendPlainText(text);
}

// Reached only with an empty queue, that is, after each step has exited with 0. The package text
// is therefore stored only for an installation that succeeded.
void finish(Setup& s)
{
    QFile::remove(dataFolder() + QStringLiteral("/python.nupkg"));
    QFile::remove(dataFolder() + QStringLiteral("/python.nupkg.sha256"));
    appendParagraph(s.log, QStringLiteral("\nDone. Custom inputs now use ") + pythonEnvPath());
    // The object is read, changed and written back whole, so that its other members, such as the
    // feed and its digest, survive.
    Json custom = settingsExt(Store::instance(), "custom");
    if (!custom.is_object())
        custom = Json::object();
    // An explicit choice would win over the new environment in pythonExecutable(), so it is
    // dropped.
    custom.erase("python");
    custom["packages"] = s.packages->text().trimmed().toStdString();
    setSettingsExt(Store::instance(), "custom", custom);
    s.install->setEnabled(true);
    // Comes after the settings are stored: a listener that asks pythonExecutable() now gets the
    // new answer.
    Q_EMIT Hub::instance().pythonChanged();
}

struct PythonDownload {
    QString url;
    QString sha256;
    QString error;  // why there is none
};

// The interpreter package's address and pinned digest from the settings
// ("custom": "feed", "sha256").
PythonDownload pythonDownload()
{
    const Json custom = settingsExt(Store::instance(), "custom");
    // A missing member, one that is not a string and settings that are no object all give an empty
    // text, which the checks below turn into an error message.
    auto text = [&](const char* key) {
        const auto it = custom.is_object() ? custom.find(key) : custom.end();
        return custom.is_object() && it != custom.end() && it->is_string()
                   ? QString::fromStdString(it->get<std::string>()).trimmed()
                   : QString();
    };
    PythonDownload d;
    QString feed = text("feed");
    // Lower case first, since the pattern accepts only that; a digest entered in capitals passes
    // too.
    d.sha256 = text("sha256").toLower();
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    if (feed.isEmpty())
        d.error = QStringLiteral("Python was not found on this computer. Install the Debian packages python3, "
                                 "python3-venv and python3-numpy, then press Install again.");
    else if (!feed.startsWith(QLatin1String("https://")))
        d.error = QStringLiteral("The Python download needs an https:// feed address.");
    else if (!digest.match(d.sha256).hasMatch())
        d.error = QStringLiteral("The Python download needs the package's SHA-256 in the settings.");
    // The path added next begins with a slash, so "feed//" is cut to "feed". The address is built
    // even when error is set; callers must look at error first.
    while (feed.endsWith(QLatin1Char('/')))
        feed.chop(1);
    d.url = feed + QStringLiteral("/api/v2/package/python/") + QLatin1String(kPythonVersion);
    return d;
}

void install(Setup& s)
{
    // The disabled button keeps a second run from starting while the process is busy. Each way
    // out, here, in finish() and in the handlers, has to enable it again.
    s.install->setEnabled(false);
    s.log->clear();
    // A step that could not start leaves its followers in the queue; they must not run in this
    // attempt.
    s.queue.clear();
    QString base = findSystemPython();
    if (base.isEmpty()) {
        const PythonDownload download = pythonDownload();
        if (!download.error.isEmpty()) {
            // No interpreter here and no usable feed: the operator installs
            // Debian's packages, which the search then finds.
            appendParagraph(s.log, download.error);
            s.install->setEnabled(true);
            return;
        }
        const QString package = dataFolder() + QStringLiteral("/python.nupkg");
        const QString checksum = package + QStringLiteral(".sha256");
        const QString baseFolder = dataFolder() + QStringLiteral("/python-base");
        // finish() deletes the package only after success, so a failed run may have left one
        // behind.
        QFile::remove(package);
        QFile sums(checksum);
        // The line has the form sha256sum -c reads: digest, two blanks, file name.
        if (!sums.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            sums.write(download.sha256.toLatin1() + "  " + QFile::encodeName(package) + "\n") < 0) {
            appendParagraph(s.log, QStringLiteral("Cannot write ") + checksum);
            s.install->setEnabled(true);
            return;
        }
        // Closing flushes the line to the file before another process reads it.
        sums.close();
        QDir().mkpath(baseFolder);
        // HTTPS only, redirects included; the package is unpacked only when
        // its SHA-256 is the pinned one.
        s.queue.push_back({QStringLiteral("curl"),
                           {"-L", "--fail", "-sS", "--proto", "=https", "--proto-redir", "=https", "-o", package,
                            download.url}});
        // A mismatch gives a non-zero exit code, on which the finished handler clears the queue,
        // so bsdtar never starts.
        s.queue.push_back({QStringLiteral("sha256sum"), {"-c", "--strict", checksum}});
        s.queue.push_back({QStringLiteral("bsdtar"), {"-xf", package, "-C", baseFolder}});
        // Nothing need exist at this path yet: the venv step that uses it runs after the
        // unpacking.
        base = pythonBasePath();
    }
    const QString env = pythonEnvFolder();
    // With a Python found and no environment the queue is venv, pip; with neither it is curl,
    // sha256sum, bsdtar, venv, pip. An existing environment is kept and only its packages are
    // upgraded.
    if (pythonEnvPath().isEmpty())
        // pip has no package index here: the environment sees Debian's numpy.
        s.queue.push_back({base, {"-m", "venv", "--system-site-packages", env}});
    QStringList arguments{"-m", "pip", "install", "--disable-pip-version-check", "--upgrade", "numpy", "pillow"};
    arguments << splitPackages(s.packages->text());
    s.queue.push_back({env + QStringLiteral("/bin/python3"), arguments});
    s.runner();
}

}  // namespace

// Empty parts are skipped, so " scipy, pandas " gives "scipy" and "pandas", and a blank text gives
// an empty list.
QStringList splitPackages(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

void openPythonSetup(QWidget* parent, const QString& packages)
{
    auto* window = new Window(QStringLiteral("Set up Python for Custom inputs"), 640, 460, parent, true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("pythonSetup"));
    auto s = std::make_shared<Setup>();
    const QString found = findSystemPython();

    QString intro = QStringLiteral(
        "Custom inputs run Python scripts with numpy. This makes a Python environment of Kavren's own (in its data "
        "folder) and downloads numpy, Pillow (for the graphics example) and the packages listed below from "
        "pypi.org into it.");
    intro += found.isEmpty()
                 ? QStringLiteral(" Python was not found on this computer: install python3, python3-venv and "
                                  "python3-numpy from Debian first.")
                 : QStringLiteral(" It is made from the Python found here: ") + found + QLatin1Char('.');
    auto* label = new QLabel(intro, window);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#D8DADD;"));
    window->bodyLayout->addWidget(label);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* extra = new QLabel(QStringLiteral("Extra packages"), window);
    extra->setStyleSheet(QStringLiteral("color:#D8DADD;"));
    s->packages = new QLineEdit(storedPackages(), window);
    s->packages->setObjectName(QStringLiteral("packages"));
    s->packages->setPlaceholderText(QStringLiteral("optional, separated by spaces: opencv-python-headless scipy"));
    row->addWidget(extra);
    row->addWidget(s->packages, 1);
    window->bodyLayout->addLayout(row);
    // Names already in the field are not added twice: "scipy" in the field and "pandas,scipy"
    // passed in give "scipy pandas".
    if (!packages.isEmpty()) {
        QStringList names = splitPackages(s->packages->text());
        for (const QString& name : splitPackages(packages))
            if (!names.contains(name))
                names << name;
        s->packages->setText(names.join(QLatin1Char(' ')));
    }

    s->log = new QPlainTextEdit(window);
    s->log->setObjectName(QStringLiteral("log"));
    s->log->setReadOnly(true);
    s->log->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#0A0F14;color:#C8D0D8;font-family:Menlo,Consolas,"
                                         "monospace;font-size:11px;border:1px solid #3E4854;}"));
    window->bodyLayout->addWidget(s->log, 1);

    s->install = window->addButton(QStringLiteral("Install"), true, false);
    QPushButton* close = window->addButton(QStringLiteral("Close"), false, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    s->process = new QProcess(window);
    // Error output joins standard output, so the one readyRead handler logs both.
    s->process->setProcessChannelMode(QProcess::MergedChannels);
    // The runner is stored in Setup, so a shared pointer captured in it would keep Setup alive for
    // ever. The runner and the process handlers take this bare pointer; the handler of destroyed
    // holds the owning copy.
    Setup* raw = s.get();
    s->runner = [raw] {
        if (raw->queue.empty()) {
            finish(*raw);
            return;
        }
        // A copy, because pop_front() destroys the element.
        const SetupStep step = raw->queue.front();
        raw->queue.pop_front();
        appendParagraph(raw->log, QStringLiteral("> ") + step.program + QLatin1Char(' ') +
                                      step.arguments.join(QLatin1Char(' ')) + QLatin1Char('\n'));
        raw->process->start(step.program, step.arguments, QIODevice::ReadWrite);
        countWhileRunning(*raw->process);
    };
    QObject::connect(s->process, &QProcess::readyRead, window, [raw] {
        // insertPlainText() writes at the cursor, which the user may have moved by clicking in the
        // log. Unlike appendPlainText() it begins no new paragraph, so a line arriving in pieces
        // stays one line.
        raw->log->moveCursor(QTextCursor::End);
        raw->log->insertPlainText(QString::fromUtf8(raw->process->readAll()));
        raw->log->moveCursor(QTextCursor::End);
    });
    QObject::connect(s->process, &QProcess::errorOccurred, window, [raw](QProcess::ProcessError error) {
        // finished does not follow a failed start, so that case is handled here. A crash emits
        // both signals and is left to the finished handler, which keeps it from being reported
        // twice.
        if (error != QProcess::FailedToStart)
            return;
        appendParagraph(raw->log, QStringLiteral("Cannot start: ") + raw->process->errorString());
        raw->install->setEnabled(true);
    });
    QObject::connect(s->process, &QProcess::finished, window, [raw](int code, QProcess::ExitStatus status) {
        if (code != 0 || status != QProcess::NormalExit) {
            appendParagraph(raw->log, QStringLiteral("\nFailed (exit code %1).").arg(code));
            raw->queue.clear();
            raw->install->setEnabled(true);
            return;
        }
        if (raw->runner)
            raw->runner();
    });
    QObject::connect(s->install, &QPushButton::clicked, window, [raw] { install(*raw); });
    // The window owns the shared state; its destruction empties the runner.
    QObject::connect(window, &QObject::destroyed, [s] { s->runner = nullptr; });
    window->show();
}

}  // namespace kvn::custom
