// The Stream / SRT page: an address the media layer opens (with the user's
// address history) or an SRT connection, by stream type. The history is
// kept in the user's settings file, written owner-only, as addresses may
// carry passwords.
#include "model/input_select_rules.h"
#include "model/option_tables.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kvn {

namespace {

// Shared by rememberAddress(), which writes the list, and addressForm(), which offers it.
constexpr const char* kHistoryKey = "streamHistory";
const QString kAddressExamples = QStringLiteral(
    "rtsp://192.168.1.10:554/stream1   udp://@:5000   rtmp://server/live/key   https://example.com/live/index.m3u8");

// What the collector reads; a control that is gone ends the collection.
struct StreamForm {
    QPointer<QComboBox> type, address, keyLength, audioTrack;
    QPointer<QSlider> buffer;
    QPointer<QCheckBox> lowLatency, hwDecoder;
    QPointer<QLineEdit> hostname, streamId, passphrase;
    QPointer<QSpinBox> port, latency, decoderDelay;
};

// Reads the stored list, lets withAddressFirst() place the new address, and writes the result
// back. With nothing stored yet the value reads as an empty list, so the first address starts the
// history.
void rememberAddress(const std::string& address)
{
    QSettings settings;
    std::vector<std::string> history;
    for (const QString& entry : settings.value(QLatin1String(kHistoryKey)).toStringList())
        history.push_back(entry.toStdString());
    QStringList stored;
    for (const std::string& entry : withAddressFirst(std::move(history), address))
        stored << QString::fromStdString(entry);
    settings.setValue(QLatin1String(kHistoryKey), stored);
    // Writes the settings out now, so that the permissions below are set on a file that holds this
    // change.
    settings.sync();
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A form's grid, flush with the page; `column` and `row` take the spare room.
QGridLayout* formGrid(QWidget* form, int column, int row)
{
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(column, 1);
    grid->setRowStretch(row, 1);
    return grid;
}

// The form for every stream type that doesn't start with "SRT". It creates its controls into
// `form`, where the collector finds them.
QWidget* addressForm(StreamForm& form)
{
    auto* widget = new QWidget;
    QGridLayout* grid = formGrid(widget, 1, 3);
    form.address = new QComboBox;
    form.address->setEditable(true);
    form.address->addItems(QSettings().value(QLatin1String(kHistoryKey)).toStringList());
    // Adding items to an empty box selects the first one. Clearing both the index and the text
    // leaves the field blank, so the last address isn't taken by accident and the placeholder
    // examples can show.
    form.address->setCurrentIndex(-1);
    form.address->setEditText(QString());
    form.address->lineEdit()->setPlaceholderText(kAddressExamples);
    form.buffer = new QSlider(Qt::Horizontal);
    form.buffer->setRange(0, 5000);
    form.buffer->setValue(300);
    // The starting text repeats the slider's value by hand, as the connection below is made after
    // setValue() and does not see it. A new default has to be changed in both lines.
    auto* bufferText = new QLabel(QStringLiteral("300 milliseconds"));
    QObject::connect(form.buffer, &QSlider::valueChanged, bufferText,
                     [bufferText](int ms) { bufferText->setText(QStringLiteral("%1 milliseconds").arg(ms)); });
    form.lowLatency = new QCheckBox(QStringLiteral("Low Latency Mode"));
    grid->addWidget(new QLabel(QStringLiteral("URL")), 0, 0);
    grid->addWidget(form.address, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Buffer")), 1, 0);
    grid->addWidget(form.buffer, 1, 1);
    grid->addWidget(bufferText, 1, 2);
    grid->addWidget(form.lowLatency, 2, 1);
    return widget;
}

// The range has to be set before the value, because setValue() clamps to the range in force. A new
// spin box goes from 0 to 99, so a port of 5000 set first would end up as 99.
QSpinBox* spin(int low, int high, int value)
{
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// The form for the SRT types, one labelled control to a row. As in addressForm(), the controls are
// left in `form`.
QWidget* srtForm(StreamForm& form)
{
    auto* widget = new QWidget;
    // The table below fills rows 0 to 8, so row 9 is the empty one that takes the spare height and
    // keeps the controls at the top. A longer table needs this number raised.
    QGridLayout* grid = formGrid(widget, 2, 9);
    form.hostname = new QLineEdit;
    form.port = spin(1, 65535, 5000);
    form.latency = spin(20, 8000, 200);
    form.decoderDelay = spin(0, 5000, 0);
    form.streamId = new QLineEdit;
    form.passphrase = new QLineEdit;
    form.passphrase->setEchoMode(QLineEdit::Password);
    form.keyLength = new QComboBox;
    form.keyLength->addItems({QStringLiteral("16"), QStringLiteral("24"), QStringLiteral("32")});
    form.keyLength->setCurrentText(QStringLiteral("32"));
    form.audioTrack = new QComboBox;
    form.audioTrack->addItems(optionTexts(audioTrackChoices));
    form.hwDecoder = new QCheckBox(QStringLiteral("Use Hardware Decoder"));
    form.hwDecoder->setChecked(true);
    // The position in the table is the grid row. The pointers are read out of the form here, so
    // the controls must have been created above. A null caption is for the check box, which
    // carries its own text.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Hostname", form.hostname},      {"Port", form.port},           {"Latency (ms)", form.latency},
        {"Decoder Delay (ms)", form.decoderDelay}, {"Stream ID", form.streamId}, {"Passphrase", form.passphrase},
        {"Key Length", form.keyLength},   {"Audio Track", form.audioTrack}, {nullptr, form.hwDecoder},
    };
    for (int row = 0; row < int(std::size(rows)); ++row) {
        if (rows[row].first)
            grid->addWidget(new QLabel(QLatin1String(rows[row].first)), row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    return widget;
}

// Gives one input, or an empty list with `error` set to what the user has to fill in. The controls
// are read without a check, so the caller makes sure the page still exists.
std::vector<InputSpec> collectStream(const StreamForm& form, QString& error)
{
    const QString type = form.type->currentText();
    InputSpec wanted;
    wanted.type = "Stream";
    wanted.source.streamType = type.toStdString();
    // Read for both kinds of stream: the address form stays alive behind the SRT one, so its
    // buffer and low latency values go into an SRT input too.
    wanted.source.buffer = form.buffer->value();
    wanted.source.lowLatency = form.lowLatency->isChecked();
    // The same prefix test that picks the visible form in streamPage(). The two must agree, or the
    // values would be read from the form the user can't see.
    if (!type.startsWith(QLatin1String("SRT"))) {
        const QString address = form.address->currentText().trimmed();
        if (address.isEmpty()) {
            error = QStringLiteral("Please enter a URL.");
            return {};
        }
        wanted.source.url = address.toStdString();
        // Comes after the check for an empty address, so the history gets no blank entry. What is
        // remembered is the trimmed text, the same as goes into the input.
        rememberAddress(*wanted.source.url);
        return {wanted};
    }
    const QString host = form.hostname->text().trimmed();
    // A listener waits for the other side to connect and can do without a host; the other SRT
    // types need one.
    if (host.isEmpty() && !type.contains(QLatin1String("Listener"))) {
        error = QStringLiteral("Please enter a Hostname.");
        return {};
    }
    SrtSourceSettings& srt = wanted.source.srt.emplace();
    srt.hostname = host.toStdString();
    srt.port = form.port->value();
    srt.latency = form.latency->value();
    srt.decoderDelay = form.decoderDelay->value();
    // The stream ID and the passphrase are taken exactly as typed, unlike the hostname, since a
    // space at either end may belong to them.
    srt.streamId = form.streamId->text().toStdString();
    srt.passphrase = form.passphrase->text().toStdString();
    srt.keyLength = form.keyLength->currentText().toInt();
    srt.audioTrack = form.audioTrack->currentText().toStdString();
    srt.hwDecoder = form.hwDecoder->isChecked();
    wanted.title = QStringLiteral("SRT %1:%2")
                       .arg(host.isEmpty() ? QStringLiteral("0.0.0.0") : host)
                       .arg(srt.port)
                       .toStdString();
    return {wanted};
}

}  // namespace

// Puts the stream type above a stack of the two forms, switches the stack with the type, and
// registers the collector that reads whichever form applies.
QWidget* streamPage(InputSelect& dialog)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    // Shared by the type handler and the collector, both of which are called after this function
    // has returned.
    auto form = std::make_shared<StreamForm>();
    auto* row = new QHBoxLayout;
    form->type = new QComboBox;
    form->type->addItems(optionTexts(streamTypes));
    row->addWidget(new QLabel(QStringLiteral("Stream Type")));
    row->addWidget(form->type);
    row->addStretch();
    layout->addLayout(row);
    auto* forms = new QStackedWidget;
    // The order matters: the address form becomes index 0 and the SRT form index 1, the numbers
    // the handler below switches between.
    forms->addWidget(addressForm(*form));
    forms->addWidget(srtForm(*form));
    layout->addWidget(forms, 1);
    QObject::connect(form->type, &QComboBox::currentTextChanged, forms, [form, forms](const QString& type) {
        forms->setCurrentIndex(type.startsWith(QLatin1String("SRT")) ? 1 : 0);
        form->hostname->setPlaceholderText(type.contains(QLatin1String("Listener"))
                                               ? QStringLiteral("(listen on all interfaces)")
                                               : QString());
    });
    dialog.collectors[QStringLiteral("Stream / SRT")] = [form](QString& error) {
        // One control from each part of the page is tested: the type row, the address form and the
        // SRT form. If one is gone the result is empty and no message is set.
        if (!form->type || !form->address || !form->hostname)
            return std::vector<InputSpec>();
        return collectStream(*form, error);
    };
    return page;
}

}  // namespace kvn
