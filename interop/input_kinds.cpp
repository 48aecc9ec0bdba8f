#include "interop/input_kinds.h"

#include "interop/conversions.h"
#include "interop/input_templates.h"
#include "interop/media_search.h"

#include <nlohmann/json.hpp>

namespace kvn::vmixio {

namespace {

// The kinds a Type code names by itself.
struct CodeKind {
    int code;
    const char* type;
};
constexpr CodeKind kCodeKinds[] = {
    {1, "Image"},     {2, "Photos"},     {4, "DVD"},       {6, "Desktop"},     {7, "AudioInput"}, {9, "Title"},
    {10, "VideoDelay"}, {11, "Title"},   {13, "AudioFile"}, {14, "List"},      {15, "VirtualSet"}, {20, "Stream"},
    {21, "ImageSequence"}, {100, "Blank"}, {1000, "TestSignal"}, {2000, "Placeholder"}, {3000, "Replay"},
    {3001, "Replay"}, {4000, "NDI"},     {4100, "OMT"},    {5000, "Browser"},  {5001, "Telestrator"}, {6000, "VideoCall"},
    {7000, "Stream"}, {8000, "Clock"},   {9000, "Title"},  {10000, "Stream"},  {11000, "Mix"},    {11200, "Output"},
    {11220, "Preview"}, {12000, "Zoom"},
};

QString extensionOf(const QString& text) {
    const QString name = fileNameOf(text);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

std::string colourKind(const XNode& e) {
    return parseBool(e.attribute(QStringLiteral("ColourBars")), false) ? "ColourBars" : "Colour";
}

// What the element says of itself when its code does not.
std::string fallbackKind(const XNode& e, const QString& text, bool& known) {
    if (e.hasAttribute(QStringLiteral("Videos"))) return "List";
    if (e.hasAttribute(QStringLiteral("Colour"))) return colourKind(e);
    if (e.hasAttribute(QStringLiteral("AudioPath")) && text.isEmpty()) return "AudioInput";
    if (text.isEmpty()) {
        known = false;
        return "Blank";
    }
    const QString ext = extensionOf(text);
    if (imageExtensions.count(ext)) return "Image";
    if (videoExtensions.count(ext)) return "Video";
    if (audioExtensions.count(ext)) return "AudioFile";
    if (ext == u"gtzip" || ext == u"gtxml" || ext == u"xaml" || ext == u"gt") return "Title";
    if (ext == u"ppt" || ext == u"pptx") return "PowerPoint";
    if (ext == u"pdf") return "PDF";
    if (isUrl(text)) return text.startsWith(QStringLiteral("http"), Qt::CaseInsensitive) ? "Browser" : "Stream";
    known = false;
    return "Blank";
}

}  // namespace

std::string kindOfElement(const XNode& element, const QString& text, bool& known) {
    known = true;
    const int code = typeCode(element);
    switch (code) {
    case 0:
    case 16: return audioExtensions.count(extensionOf(text)) ? "AudioFile" : "Video";
    case 3: return extensionOf(text) == u"pdf" ? "PDF" : "PowerPoint";
    case 5: {
        const QString capture = element.attribute(QStringLiteral("CapturePath"));
        for (const char* maker : {"DeckLink", "Intensity", "UltraStudio"})
            if (capture.contains(QLatin1String(maker), Qt::CaseInsensitive)) return "DeckLink";
        return "Camera";
    }
    case 12: return colourKind(element);
    default:
        for (const CodeKind& k : kCodeKinds)
            if (k.code == code) return k.type;
        return fallbackKind(element, text, known);
    }
}

QString vendorPath(const QString& path) {
    if (isUrl(path)) return path;
    return QString(path).replace(u'/', u'\\');
}

QString vendorPathOf(const Json* entry, const std::string& path) {
    if (entry && entry->is_object()) {
        const auto resolved = entry->find("resolved");
        const auto original = entry->find("path");
        if (original != entry->end() && original->is_string() &&
            (resolved == entry->end() ? path.empty() : resolved->is_string() && resolved->get<std::string>() == path))
            return QString::fromStdString(original->get<std::string>());
    }
    return vendorPath(QString::fromStdString(path));
}

void setTextIfChanged(XNode& element, const QString& text) {
    if (element.text != text || !element.children.empty()) {
        element.text = text;
        element.selfClosing = false;
        element.children.clear();
    }
    if (text.isEmpty()) element.selfClosing = false;
}

}  // namespace kvn::vmixio
