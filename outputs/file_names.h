#pragma once
// Names of recorded files: the date formatter of name templates and
// snapshots, the cleaning of illegal characters, joining folder and name,
// and the numbered variants of a taken path.
#include <QDateTime>
#include <functional>
#include <optional>
#include <string>

namespace kvn {

// The local date and time (`at`, else now) by the tokens yyyy yy MMMM MMM
// MM M dddd ddd dd d HH H hh h mm m ss s tt fff; English names always.
std::string formatDateTime(const std::string& pattern, const QDateTime& at = {});
// The decimal text of `value`, zeros in front up to `width` characters.
std::string zeroPad(int value, int width);
// Each of \ / : * ? " < > | becomes '-'.
std::string sanitizeFileName(const std::string& text);
// `name` alone for an empty folder; no second separator after one that ends it.
std::string joinPath(const std::string& folder, const std::string& name);
// Every "{1:PATTERN}" field of `text` expanded by formatDateTime; "{1}" and "{1:}" stay.
std::string expandDateFields(const std::string& text, const QDateTime& at = {});

// The path when free, else the first free of stem + " 2" … " 999" +
// extension (the extension only when its dot follows the last separator);
// nullopt when every one is taken.
std::optional<std::string> freePath(const std::string& path, const std::function<bool(const std::string&)>& taken);

}  // namespace kvn
