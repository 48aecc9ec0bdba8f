#pragma once
// Names of recorded files: the date fields of name templates, the cleaning
// of illegal characters, joining folder and name, and the numbered variants
// of a taken path. Dates are formatted by model/date_time_format.h, the
// token table titles share.
#include <QDateTime>
#include <functional>
#include <optional>
#include <string>

namespace kvn {

// Each of \ / : * ? " < > | becomes '-'.
std::string sanitizeFileName(const std::string& text);
// `name` alone for an empty folder; no second separator after one that ends it.
std::string joinPath(const std::string& folder, const std::string& name);
// Every "{1:PATTERN}" field of `text` expanded by formatDateTimeAt (at `at`,
// else now); "{1}" and "{1:}" stay.
std::string expandDateFields(const std::string& text, const QDateTime& at = {});

// The path when free, else the first free of stem + " 2" … " 999" +
// extension (the extension only when its dot follows the last separator);
// nullopt when every one is taken.
std::optional<std::string> freePath(const std::string& path, const std::function<bool(const std::string&)>& taken);

}  // namespace kvn
