// How the QR Code kind plugs in: its source, Add Input page, settings tab
// with the information line, menu item, three functions and the hidden
// render function.
#include "app/engine_host.h"
#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/later_reply.h"
#include "model/store.h"
#include "sources/generated/gen_pages.h"
#include "sources/generated/kind_registration.h"
#include "sources/generated/qr_code.h"
#include "sources/input_menu_registry.h"
#include "sources/source_registry.h"

#include <nlohmann/json.hpp>

#include <QLabel>
#include <QObject>
#include <QPainter>
#include <QVBoxLayout>

namespace kvn::gen {
namespace {

const std::string kQrType = "QRCode";
const QString kQrTab = QStringLiteral("QR Code");
constexpr std::size_t kTitleLimit = 28;
constexpr std::size_t kTitleKept = 26;

bool isQrCode(const InputState& input) { return input.type == kQrType; }

// The level the line and the page check use: H whenever a logo is named.
int namedLevel(const Params& params)
{
    return paramText(params, "logo", std::string()).empty() ? eccLevel(paramText(params, "ecc", "M (15%)")) : 3;
}

// The first `limit` bytes of UTF-8 `text`, never ending inside a character.
std::string utf8Prefix(const std::string& text, std::size_t limit)
{
    std::size_t end = std::min(limit, text.size());
    while (end > 0 && end < text.size() && (std::uint8_t(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string stripPrefix(std::string text, const std::string& prefix)
{
    if (text.compare(0, prefix.size(), prefix) == 0)
        text.erase(0, prefix.size());
    return text;
}

InputState& qrInput(EngineHost& host, const FunctionCall& call)
{
    InputState* input = host.resolveInput(call.param("Input"), true);
    if (!input)
        throw ApiError("Input not found");
    if (!isQrCode(*input))
        throw ApiError("Input is not a QR Code");
    return *input;
}

Json setQrText(const Params& params, const std::string& value)
{
    if (!value.empty()) {
        std::string error;
        if (qrEncodeCached(value, eccLevel(paramText(params, "ecc", "M (15%)")), &error).size <= 0)
            throw ApiError(error);
    }
    return Json{{"text", value}};
}

Json setQrCaption(const Params&, const std::string& value) { return Json{{"caption", value}}; }

Json setQrLevel(const Params&, const std::string& value)
{
    const QString wanted = QString::fromStdString(value).trimmed().toUpper();
    if (!wanted.isEmpty()) {
        for (const QString& level : qrLevels())
            if (level.front() == wanted.front())
                return Json{{"ecc", level.toStdString()}};
    }
    throw ApiError("Unknown level: " + value + " (L, M, Q or H)");
}

struct QrFunction {
    const char* name;
    const char* help;
    Json (*step)(const Params& params, const std::string& value);
    FunctionParams params = {FunctionParam::Input, FunctionParam::Value};
};

const QrFunction kQrFunctions[] = {
    {"QRCodeSetText", "QR Code text / URL: Value = text.", setQrText},
    {"QRCodeSetCaption", "QR Code caption: Value = text (empty hides it).", setQrCaption},
    {"QRCodeSetLevel", "QR Code error correction: Value = L, M, Q or H.", setQrLevel},
};

void addInformationLine(Store& store, const std::string& key, QVBoxLayout* layout, QWidget* page)
{
    auto* line = new QLabel;
    line->setStyleSheet(QStringLiteral("color:#333;background:transparent;"));
    layout->addWidget(line);
    const auto fill = [&store, key, line] {
        if (const InputState* input = store.inputByKey(key))
            line->setText(qrInformation(paramsOf(*input)));
    };
    fill();
    QObject::connect(&store, &Store::changed, page, fill);
}

}  // namespace

QrSource::QrSource(const InputState& input, EngineHost* host) : GenSource(input, host) {}

QrSource::~QrSource()
{
    stopWorker();
    lastError_.clear();
}

bool QrSource::isAnimated(const Params&) { return false; }

bool QrSource::render(QImage& picture, const Params& params, double, std::int64_t, bool)
{
    std::string error;
    {
        QPainter painter(&picture);
        drawQrCode(painter, picture.width(), picture.height(), params, &error);
    }
    if (error != lastError_) {
        lastError_ = error;
        SourceInfo info;
        if (error.empty())
            info.clearError = true;
        else
            info.error = error;
        report(info);
    }
    return true;
}

QString qrInformation(const Params& values)
{
    const Params params = parseParams(qrSchema(), values);
    const std::string text = paramText(params, "text", std::string());
    if (text.empty())
        return QStringLiteral("No text");
    std::string error;
    const QrSymbol symbol = qrEncodeCached(text, namedLevel(params), &error);
    if (symbol.size <= 0)
        return QString::fromStdString(error);
    return QStringLiteral("Version %1 (%2 x %2 modules), level %3, mask %4, %5 mode, %6 bytes")
        .arg(symbol.version)
        .arg(symbol.size)
        .arg(QChar::fromLatin1("LMQH"[std::clamp(symbol.level, 0, 3)]))
        .arg(symbol.mask)
        .arg(QString::fromStdString(symbol.mode))
        .arg(text.size());
}

std::string qrInputTitle(const Json& values)
{
    const Params params = parseParams(qrSchema(), values);
    std::string rest = stripPrefix(stripPrefix(paramText(params, "text", std::string()), "https://"), "http://");
    if (rest.size() > kTitleLimit)
        rest = utf8Prefix(rest, kTitleKept) + "..";
    return rest.empty() ? "QR Code" : "QR " + rest;
}

bool acceptQrInput(const Json& values, QString& error)
{
    const Params params = parseParams(qrSchema(), values);
    const std::string text = paramText(params, "text", std::string());
    if (text.empty()) {
        error = QStringLiteral("Please enter the text or URL to encode.");
        return false;
    }
    std::string failure;
    if (qrEncodeCached(text, namedLevel(params), &failure).size <= 0) {
        error = QString::fromStdString(failure);
        return false;
    }
    return true;
}

QImage renderQrPreview(const Json& values, QSize size, double)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawQrCode(painter, picture.width(), picture.height(), values, nullptr);
    return picture;
}

namespace {

void runQrFunction(EngineHost& host, const QrFunction& function, const FunctionCall& call)
{
    const InputState& input = qrInput(host, call);
    const std::string key = input.key;
    const Json patch = function.step(parseParams(qrSchema(), paramsOf(input)), call.param("Value"));
    patchParams(host.store(), key, patch, true);
}

void renderQr(EngineHost& host, const FunctionCall& call)
{
    const InputState* input = host.resolveInput(call.param("Input"), false);
    if (!input)
        throw ApiError("Input not found");
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        drawQrCode(painter, 1920, 1080, paramsOf(*input), nullptr);
    }
    const std::string path = call.param("Value");
    if (path.empty())
        throw ApiError("Cannot save the QR picture to an empty path");
    // Written beside the GUI thread; the call answers then.
    answerBeside([picture, path] {
        if (!picture.save(QString::fromStdString(path)))
            throw ApiError("Cannot save the QR picture to " + path);
        return std::string();
    });
}

}  // namespace

std::vector<FunctionRegistration> qrFunctions(EngineHost& host)
{
    std::vector<FunctionRegistration> functions = kindFunctions(host, kQrFunctions, &runQrFunction);
    functions.push_back({.name = "__QRRender",
                         .params = {FunctionParam::Input, FunctionParam::Value},
                         .runCall = [&host](const FunctionCall& call) { renderQr(host, call); },
                         .role = FunctionRole::Hidden,
                         .reach = FunctionReach::LocalOnly});  // it writes where its caller says
    return functions;
}

void registerQrCode(const ModuleContext& context)
{
    EngineHost* host = context.engineHost;
    if (context.sources) {
        context.sources->add(kQrType, [host](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<QrSource>(input, host);
        });
    }
    context.inputPages.add(
        {.title = QStringLiteral("QR Code"),
         .icon = QStringLiteral("grid"),
         .page = [](InputPageMaker& result) {
             return inputPage(QStringLiteral("QR code from any text or URL. A centre logo switches to error "
                                             "correction level H."),
                              qrSchema(), renderQrPreview, false, kQrType, qrInputTitle, result, acceptQrInput);
         },
         .inAddMenu = true,
         .after = {}});
    if (context.inputSettingsTabs && host) {
        Store& store = host->store();
        context.inputSettingsTabs->add(
            {.title = kQrTab, .appliesTo = isQrCode, .build = [&store](const std::string& key) {
                 return settingsTab(store, key, qrSchema(), [&store, key](QVBoxLayout* layout, QWidget* page) {
                     addInformationLine(store, key, layout, page);
                 });
             }});
    }
    addSettingsMenuItem(context, kQrTab, isQrCode);
    addGeneratorFunctions(context, &qrFunctions);
}

}  // namespace kvn::gen
