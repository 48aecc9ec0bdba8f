#pragma once
// The vendor's settings file (user.config) as text: each setting entry is
// found by its fixed textual form, and an export replaces only the value
// elements of settings whose value changed, so everything else (sections,
// unknown settings, comments, spacing, line ends) goes back as it came.
// Plain values: no state, any thread.
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace kvn::vmixio {

struct Setting {
    QString name;
    QString serializeAs;     // "String", "Xml", ...
    qint64 valueStart = 0;   // the "<" of the value element, in UTF-16 units
    qint64 valueEnd = 0;     // just behind its last ">"
    QString value;           // decoded; "Xml" items joined with LF
    QStringList strings;     // the decoded items of an "Xml" value
};

// By name, case-sensitive. Positions refer to the text the map came from.
using SettingMap = std::map<QString, Setting>;

struct ValueEdit {
    const Setting& setting;
    QString value;
};

// Never fails: text without recognisable entries gives an empty map. Linear
// in the text, also when a value element is never closed.
SettingMap parseUserConfig(const QString& text);
// Character references ("&#x41;", "&#65;"; not "&#X41;") and the five
// predefined entities, "&amp;" last so that "&amp;lt;" stays "&lt;".
QString decodeXmlText(const QString& text);
// The value of name, empty when the map has none.
QString settingValue(const SettingMap& map, const char* name);
// The value element for value in an entry of setting's kind.
QString valueElement(const Setting& setting, const QString& value);
// Replaces the value elements the edits name; the rest of text stays.
QString applyValueEdits(const QString& text, const std::vector<ValueEdit>& edits);

// Joins null-terminated UTF-8 pieces.
QString templateText(const char* const* pieces);
// The built-in settings document (LF line ends; the export turns them into CR LF).
extern const char* const userConfigTemplate[];

}  // namespace kvn::vmixio
