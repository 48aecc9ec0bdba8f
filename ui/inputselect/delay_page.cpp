// The Video Delay page: the programme output or one input played back some
// seconds later, its picture size, the codec a saved clip uses, and an
// estimate of the frames and memory the delay holds.
#include "engine/engine.h"
#include "model/input_select_rules.h"
#include "model/input_state.h"
#include "model/option_tables.h"
#include "model/size_text.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>


namespace kvn {

namespace {

// The size a Resolution text names; 1920 x 1080 when it does not read as one.
std::pair<int, int> delaySize(const QString& text)
{
    const std::optional<SizeText> size = readSizeText(text.toStdString());
    return size ? std::pair(size->width, size->height) : std::pair(1920, 1080);
}

}  // namespace

// Fills the controls from the store's settings and inputs, then leaves a collector in the dialog
// that reads them back when called. The estimate follows the slider and the resolution through one
// shared lambda, while the collector checks the chosen source against the store as it is at that
// moment.
QWidget* delayPage(InputSelect& dialog)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    const AppSettings& settings = dialog.engine.store().settings;

    auto* source = new QComboBox;
    source->addItem(QStringLiteral("Output"), QStringLiteral("Output"));
    // The visible text is number and title, such as "3 Camera", but the key travels as item data,
    // so the collector finds the right input even when two titles are equal.
    for (const InputState& input : dialog.engine.store().state.inputs)
        source->addItem(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)),
                        QString::fromStdString(input.key));
    auto* resolution = new QComboBox;
    resolution->addItems(optionTexts(outputSizes));
    // The max turns a negative index into the first row; setCurrentIndex(-1) would leave nothing
    // selected and the resolution text empty.
    resolution->setCurrentIndex(std::max(0, rowIndex(outputSizes, settings.display.outputSize)));
    auto* codec = new QComboBox;
    for (std::string_view name : aviCodecs)
        codec->addItem(QString::fromStdString(ownFormatName(name)));
    codec->setCurrentIndex(2);
    auto* seconds = new QSlider(Qt::Horizontal);
    seconds->setRange(1, 60);
    seconds->setValue(5);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    const std::pair<const char*, QWidget*> rows[] = {
        {"Source", source}, {"Resolution", resolution}, {"Save Codec", codec}, {"Seconds", seconds}};
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(QString::fromLatin1(rows[row].first)), row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    auto* estimate = new QLabel;
    estimate->setTextFormat(Qt::PlainText);
    layout->addLayout(grid);
    layout->addWidget(estimate);
    layout->addStretch();

    // Read once while the page is built, so a later change of the frame rate setting does not
    // reach this estimate.
    const double fps = videoFormatFieldRate(settings.display.frameRate);
    // Captures by value, as both connections keep copies after this function returns. It takes no
    // parameters: Qt drops the value each signal carries, and the lambda reads the widgets
    // instead.
    const auto update = [estimate, resolution, seconds, fps] {
        const auto [width, height] = delaySize(resolution->currentText());
        estimate->setText(QString::fromStdString(delayEstimate(fps, width, height, seconds->value())));
    };
    // Fills the label once by hand, since the starting values were set before the signals were
    // connected.
    update();
    QObject::connect(seconds, &QSlider::valueChanged, estimate, update);
    QObject::connect(resolution, &QComboBox::currentTextChanged, estimate, update);

    // The store is held by reference and must outlive this collector. The widgets are held by
    // QPointer, which turns null when one is deleted; the result is then an empty list with error
    // left untouched.
    dialog.collectors[QStringLiteral("Video Delay")] =
        [&store = dialog.engine.store(), source = QPointer<QComboBox>(source),
         resolution = QPointer<QComboBox>(resolution), codec = QPointer<QComboBox>(codec),
         seconds = QPointer<QSlider>(seconds)](QString& error) {
            if (!source || !resolution || !codec || !seconds)
                return std::vector<InputSpec>();
            const std::string from = source->currentData().toString().toStdString();
            // The list is taken when the page is built: an input removed since
            // would leave the delay showing the output in its place.
            if (from != "Output" && !store.inputByKey(from)) {
                // Drops the stale row so that it cannot be picked again. The empty result and the
                // error ask for a new choice, because the combo box has moved to another row by
                // itself.
                source->removeItem(source->currentIndex());
                error = QStringLiteral("The chosen Source input was removed. Please choose another Source.");
                return std::vector<InputSpec>();
            }
            InputSpec wanted;
            wanted.type = "VideoDelay";
            wanted.source.delaySource = from;
            wanted.source.delaySeconds = double(seconds->value());
            wanted.source.resolution = resolution->currentText().toStdString();
            wanted.source.saveCodec = codec->currentText().toStdString();
            return std::vector<InputSpec>{std::move(wanted)};
        };
    return page;
}

}  // namespace kvn
