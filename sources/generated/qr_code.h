#pragma once
// The QR Code input ("QRCode"): a symbol of a text or web address drawn by
// the program's own encoder, with a background plate, three module styles,
// an optional centre logo and a caption. The picture, its caches and the
// source are here; the encoder itself is qr_encoder.h.
#include "sources/generated/gen_source.h"
#include "sources/generated/qr_encoder.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <string>

class QPainter;

namespace kvn {
class EngineHost;
struct FunctionCall;
struct FunctionRegistration;
struct ModuleContext;
}  // namespace kvn

namespace kvn::gen {

// "L (7%)", "M (15%)", "Q (25%)", "H (30%)".
const QStringList& qrLevels();
// "Square", "Rounded", "Dots".
const QStringList& qrModuleStyles();
const Schema& qrSchema();

// The level an "ecc" text names by its first character: L 0, Q 2, H 3,
// anything else (an empty text, a lower-case letter) 1.
int eccLevel(const std::string& text);

// The symbol of (text, level) from a process-wide cache of at most 65
// entries (emptied wholesale when a miss finds more than 64); `error`
// receives the encoder's message, empty on success. Any thread.
QrSymbol qrEncodeCached(const std::string& text, int level, std::string* error);
// How many (text, level) pairs the cache holds now.
std::size_t qrCacheSize();

// Paints the input's picture for `params` into a cleared `width` x `height`
// device; an encoding failure paints a dark red band with the message and
// stores it in `error` (left untouched otherwise). Any thread.
void drawQrCode(QPainter& painter, int width, int height, const Params& params, std::string* error);

class QrSource : public GenSource {
public:
    QrSource(const InputState& input, EngineHost* host);
    ~QrSource() override;

    // Worker: draws and reports a changed error text once.
    bool render(QImage& picture, const Params& params, double t, std::int64_t frameIndex, bool changed) override;
    bool isAnimated(const Params& params) override;

private:
    std::string lastError_;  // worker
};

// The settings tab's line: "Version 2 (25 x 25 modules), level H, ...",
// "No text" or the encoder's message.
QString qrInformation(const Params& params);
// The Add Input page's title and check.
std::string qrInputTitle(const Json& values);
bool acceptQrInput(const Json& values, QString& error);
QImage renderQrPreview(const Json& values, QSize size, double seconds);

// "QRCodeSetText", "QRCodeSetCaption", "QRCodeSetLevel", and the hidden
// "__QRRender": the input's symbol on a white 1920 x 1080 picture saved to
// the path in Value. They act through `host`.
std::vector<FunctionRegistration> qrFunctions(EngineHost& host);

void registerQrCode(const ModuleContext& context);

}  // namespace kvn::gen
