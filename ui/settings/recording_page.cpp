// The Recording page: the default folder, the file-name pattern with its
// example, the memory buffer, automatic set-up and interlaced recording
// (only for interlaced production rates), and what FFmpeg the program runs
// with. The recorders themselves are set up in Recording Setup.
#include "sources/ffmpeg_capabilities.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/recording_example.h"
#include "ui/settings/settings_window.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

namespace kvn {

namespace {

// The folder line, the pattern line and the buffer slider share this width, so their edges line
// up.
constexpr int kRecordingFieldWidth = 440;

// Goes by the last letter of the stored rate: "50i" is interlaced, "50p" is not. The empty test
// must come first, because back() on an empty string is undefined.
bool interlacedRate(const AppSettings& s)
{
    const std::string& rate = s.display.frameRate;
    return !rate.empty() && rate.back() == 'i';
}

// An empty version stands for missing libraries. The result is markup for a rich-text label, so
// the version is escaped; a "<" in it would otherwise be read as a tag.
QString ffmpegReport(const FfmpegCapabilities& ffmpeg)
{
    if (ffmpeg.version.empty())
        return QStringLiteral("<span style='color:#B3261E'>FFmpeg libraries were not found.</span>");
    return QStringLiteral("Built-in FFmpeg libraries: <b>%1</b>")
        .arg(QString::fromStdString(ffmpeg.version).toHtmlEscaped());
}

}  // namespace

QWidget* SettingsWindow::buildRecording()
{
    const auto [page, layout] = pageFrame();

    addSection(layout, QString());
    layout->addWidget(new QLabel(QStringLiteral("Default Folder for Recordings")));
    auto* folderLine = new QHBoxLayout;
    QLineEdit* folder =
        line([](AppSettings& s) -> std::string& { return s.recording.folder; }, kRecordingFieldWidth, false, {});
    folder->setObjectName(QStringLiteral("recording.folder"));
    folderLine->addWidget(folder);
    auto* browse = new QPushButton(QStringLiteral("Browse"));
    browse->setObjectName(QStringLiteral("recordingBrowse"));
    // The dialog starts in the folder currently set. Cancelling returns an empty string, and
    // leaving early then keeps the old folder instead of clearing it.
    connect(browse, &QPushButton::clicked, browse, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Default Folder for Recordings"), QString::fromStdString(edited_.recording.folder),
            QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty())
            return;
        edited_.recording.folder = chosen.toStdString();
        // The handler changes only the settings; the refresh is what brings the new path into the
        // line edit.
        refreshAll();
    });
    folderLine->addWidget(browse);
    auto* open = new QPushButton(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("recordingOpen"));
    open->setToolTip(QStringLiteral("Show in file manager"));
    // Takes the folder from the edited settings at the moment of the click, so a path just chosen
    // is the one that opens. fromLocalFile turns it into a proper file URL, which keeps characters
    // such as "#" part of the path.
    connect(open, &QPushButton::clicked, open, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(edited_.recording.folder)));
    });
    folderLine->addWidget(open);
    folderLine->addStretch(1);
    layout->addLayout(folderLine);

    addSection(layout, QString());
    layout->addWidget(new QLabel(QStringLiteral("Filename Format")));
    QLineEdit* pattern = line([](AppSettings& s) -> std::string& { return s.recording.filenameFormat; },
                              kRecordingFieldWidth, false, {});
    pattern->setObjectName(QStringLiteral("recording.filenameFormat"));
    layout->addWidget(pattern);
    auto* example = new QLabel;
    example->setObjectName(QStringLiteral("fileNameExample"));
    example->setWordWrap(true);
    example->setStyleSheet(QStringLiteral("color:#6B6B6B;font-style:italic;"));
    layout->addWidget(example);
    // The example uses the current time at each refresh. No timer drives it, so the time shown
    // stands still until something refreshes the page.
    addRefresher([this, example] {
        example->setText(
            fileNameExample(QString::fromStdString(edited_.recording.filenameFormat), QDateTime::currentDateTime()));
    });

    addSection(layout, QString());
    layout->addWidget(new QLabel(QStringLiteral("Recording Memory Buffer")));
    auto* buffer = new QSlider(Qt::Horizontal);
    buffer->setObjectName(QStringLiteral("recording.memoryBuffer"));
    buffer->setRange(1, 60);
    buffer->setFixedWidth(kRecordingFieldWidth);
    buffer->setTickPosition(QSlider::TicksBelow);
    buffer->setTickInterval(5);
    layout->addWidget(buffer);
    auto* bufferText = new QLabel;
    bufferText->setObjectName(QStringLiteral("memoryBufferText"));
    layout->addWidget(bufferText);
    // Each slider step stores the value and refreshes the controls, which leads back to this
    // slider through the refresher below.
    connect(buffer, &QSlider::valueChanged, buffer, [this](int value) {
        edited_.recording.memoryBuffer = value;
        refreshAll();
    });
    addRefresher([this, buffer, bufferText] {
        // Without the blocker, setValue could emit valueChanged, and the handler above would store
        // the value and refresh again from within a refresh. It would also alter settings by
        // merely showing them: a stored 100 would be overwritten with 60, the slider's maximum.
        const QSignalBlocker block(buffer);
        buffer->setValue(edited_.recording.memoryBuffer);
        const int frames = buffer->value();  // a stored value outside 1 to 60 reads as the slider shows it
        // The memory estimate is simple multiplication: 30 frames read "Between 120 MB and 240
        // MB".
        bufferText->setText(
            QStringLiteral("%1 Frames (Between %2 MB and %3 MB for 1080p)").arg(frames).arg(4 * frames).arg(8 * frames));
    });

    addSection(layout, QString());
    QCheckBox* autoSetup = chk(QStringLiteral("Automatically Setup Recording With Previous Settings"),
                               [](AppSettings& s) -> bool& { return s.recording.autoSetup; });
    autoSetup->setObjectName(QStringLiteral("recording.autoSetup"));
    autoSetup->setToolTip(QStringLiteral("On: Record starts at once with the last settings. Off: the first Record of "
                                         "a session opens Recording Setup."));
    layout->addWidget(autoSetup);
    QCheckBox* interlaced =
        chk(QStringLiteral("Interlaced Recording"), [](AppSettings& s) -> bool& { return s.recording.interlaced; });
    interlaced->setObjectName(QStringLiteral("recording.interlaced"));
    // The condition looks at the frame rate among the display settings, not at anything on this
    // page, so a change made there decides whether this box can be used.
    enable(interlaced, &interlacedRate);
    layout->addWidget(interlaced);

    addSection(layout, QStringLiteral("FFmpeg"));
    // Queried once while the page is built. The report and the encoder list have no refresher and
    // keep this answer as long as the page exists.
    const FfmpegCapabilities ffmpeg = ffmpegCapabilities();
    auto* report = new QLabel(ffmpegReport(ffmpeg));
    report->setObjectName(QStringLiteral("ffmpegReport"));
    report->setTextFormat(Qt::RichText);
    layout->addWidget(report);
    // With no hardware encoder found, the line is left out altogether, so no caption stands with
    // nothing after it.
    if (!ffmpeg.encoders.empty()) {
        QStringList encoders;
        for (const std::string& encoder : ffmpeg.encoders)
            encoders << QString::fromStdString(encoder);
        QLabel* list = greyNote(QStringLiteral("Hardware encoders: ") + encoders.join(QStringLiteral(", ")));
        list->setObjectName(QStringLiteral("ffmpegEncoders"));
        layout->addWidget(list);
    }
    layout->addStretch(1);
    return page;
}

}  // namespace kvn
