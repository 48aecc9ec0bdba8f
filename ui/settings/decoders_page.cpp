// The Decoders page: the preferred deinterlacing of live sources and of
// files. The file types and the DirectShow decoder and filter choices of the
// other vendor's file stay visible but fixed: every file plays through
// FFmpeg here.
#include "ui/kit/settings_widgets.h"
#include "ui/settings/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn {

namespace {

constexpr int kDecodersLabelWidth = 175;

QStringList deinterlacingMethods()
{
    return {QStringLiteral("None"), QStringLiteral("Blend"), QStringLiteral("Discard"),
            QStringLiteral("Motion Adaptive")};
}

// A count of zero gives an empty text, so the label next to the button is blank; a count of 3
// gives "3 filter(s) blocked".
QString blockedFiltersText(std::size_t count)
{
    return count == 0 ? QString() : QStringLiteral("%1 filter(s) blocked").arg(count);
}

}  // namespace

// Builds the page from top to bottom. Each bound control gets a function that returns a reference
// into the AppSettings it is called with, so the binding is not tied to one settings object.
// Controls without an effect here are bound in the same way and then disabled.
QWidget* SettingsWindow::buildDecoders()
{
    const auto [page, layout] = pageFrame();

    addSection(layout, QStringLiteral("Preferred Deinterlacing"));
    // Builds one row of label and method list. The field is taken by value and moved on to cmb;
    // name becomes the object name by which the combo can be found, so each row needs its own.
    const auto deinterlacing = [this, layout](const QString& label, const char* name,
                                              SettingsField<std::string> field) {
        QHBoxLayout* row = settingsRow(layout, label, kDecodersLabelWidth);
        QComboBox* box = cmb(deinterlacingMethods(), std::move(field), 150);
        box->setObjectName(QString::fromLatin1(name));
        row->addWidget(box);
        row->addStretch(1);
    };
    deinterlacing(QStringLiteral("Camera"), "decoders.deintCamera",
                  [](AppSettings& s) -> std::string& { return s.decoders.deintCamera; });
    deinterlacing(QStringLiteral("Video Playback"), "decoders.deintVideo",
                  [](AppSettings& s) -> std::string& { return s.decoders.deintVideo; });
    layout->addWidget(greyNote(QStringLiteral(
        "Used by inputs with Deinterlace on (Input Settings \u25B8 General; on by itself when a source is "
        "interlaced): Camera = live sources (Camera, capture cards, NDI, streams), Video Playback = files. Motion "
        "Adaptive keeps every line where the picture stands still and shows one field at a time where it moves, so "
        "1080i50 plays as 50 pictures a second on a 50p production; Blend mixes both fields, Discard drops one.")));

    addSection(layout, QStringLiteral("FFMPEG"));
    layout->addWidget(
        new QLabel(QStringLiteral("Play the file types below using the FFMPEG decoder (Example: *.mov,*.qt,*.mxf)")));
    // The stored list of file types is shown for reading only: the box is bound like the others
    // and then disabled, so the operator cannot change decoders.ffmpegTypes here.
    QLineEdit* types = line([](AppSettings& s) -> std::string& { return s.decoders.ffmpegTypes; }, 0, false, {});
    types->setObjectName(QStringLiteral("decoders.ffmpegTypes"));
    types->setEnabled(false);
    types->setToolTip(QStringLiteral("Kavren plays every file type with its built-in FFmpeg decoder"));
    layout->addWidget(types);

    addSection(layout, QStringLiteral("DirectShow"));
    layout->addWidget(greyNote(QStringLiteral(
        "Kavren does not use DirectShow: every file plays through FFmpeg, so the settings below have no effect.")));
    const QString notUsed = QStringLiteral("DirectShow is not used by Kavren");
    // Captures by reference, which works because it is called only while this function runs. Each
    // row offers Auto and the one decoder passed in, and is disabled together with its Properties
    // button.
    const auto decoderRow = [&](const QString& label, SettingsField<std::string> field, const QString& decoder) {
        QHBoxLayout* row = settingsRow(layout, label, kDecodersLabelWidth);
        QComboBox* box = cmb({QStringLiteral("Auto"), decoder}, std::move(field), 260);
        box->setEnabled(false);
        box->setToolTip(notUsed);
        row->addWidget(box);
        auto* properties = new QPushButton(QStringLiteral("Properties"));
        properties->setEnabled(false);
        properties->setToolTip(notUsed);
        row->addWidget(properties);
        row->addStretch(1);
    };
    decoderRow(QStringLiteral("MPEG 2 Video"), [](AppSettings& s) -> std::string& { return s.decoders.mpeg2; },
               QStringLiteral("Microsoft DTV-DVD Video Decoder"));
    auto* ownDeint = new QHBoxLayout;
    // 183 is the label width of 175 plus 8, the same offset the Display page gives its full-screen
    // box, so the check box starts below the combos. It has to follow any change of
    // kDecodersLabelWidth.
    ownDeint->addSpacing(183);
    QCheckBox* vmixDeint =
        chk(QStringLiteral("Use Kavren Deinterlacing"), [](AppSettings& s) -> bool& { return s.decoders.vmixDeint; });
    vmixDeint->setEnabled(false);
    vmixDeint->setToolTip(
        QStringLiteral("Kavren always deinterlaces with its own method (Preferred Deinterlacing above)"));
    ownDeint->addWidget(vmixDeint);
    ownDeint->addStretch(1);
    layout->addLayout(ownDeint);
    decoderRow(QStringLiteral("MPEG Audio"), [](AppSettings& s) -> std::string& { return s.decoders.mpegAudio; },
               QStringLiteral("Microsoft DTV-DVD Audio Decoder"));
    decoderRow(QStringLiteral("x264 Video"), [](AppSettings& s) -> std::string& { return s.decoders.x264; },
               QStringLiteral("Microsoft DTV-DVD Video Decoder"));

    addSection(layout, QStringLiteral("Filters"));
    auto* filters = new QHBoxLayout;
    // DirectShow filters do not exist here: the list cannot be edited.
    auto* blocked = new QPushButton(QStringLiteral("Blocked Filter List"));
    blocked->setEnabled(false);
    blocked->setToolTip(QStringLiteral("DirectShow filters are not used by Kavren"));
    filters->addWidget(blocked);
    QLabel* count = greyNote(QString());
    count->setObjectName(QStringLiteral("blockedCount"));
    filters->addWidget(count);
    filters->addStretch(1);
    layout->addLayout(filters);
    // The label is created empty and gets its text here, on each refresh, because the number
    // depends on edited_. The size is read anew each time, so no count is kept that could go
    // stale.
    addRefresher([this, count] { count->setText(blockedFiltersText(edited_.decoders.blocked.size())); });
    // Takes up the spare height, so the sections stay together at the top.
    layout->addStretch(1);
    return page;
}

}  // namespace kvn
