#pragma once
// The files of the custom inputs: the host script, the shipped examples and
// references to them, the operator's Custom Scripts folder with editable
// copies, and the processing sizes. GUI thread.
#include <QString>
#include <QStringList>

#include <string>

namespace kvn::custom {

// "Full", "Half", "Third", "Quarter": the values of the "size" parameter.
extern const QStringList processingSizes;
// What the input pages show for a size value.
QString sizeLabel(const QString& size);

QString hostScriptPath();    // resources + "custom/kvn_host.py"
QStringList exampleScripts();  // the examples' "*.py" files, sorted, full paths
// "example:<file>" names a shipped example; any other text is a path.
QString resolveScriptPath(const std::string& script);
// Documents + "Kavren/Custom Scripts", created when missing.
QString scriptsFolder();
// A new editable copy ("tone.py", "tone 2.py" …) in the scripts folder, or
// empty after a warning.
QString copyExample(const QString& path);

}  // namespace kvn::custom
