#pragma once
// Reading a script from a plain-text or Markdown file. Any thread; the
// caller decides what to store (the function "PrompterLoad" stores the text
// and the path).
#include <QString>

#include <cstdint>
#include <string>

namespace kvn::presenter {

// The largest script file read: 8 MiB.
inline constexpr std::int64_t kMaxScriptBytes = 8 * 1024 * 1024;

// Reads the regular file at `path` (UTF-8, a leading BOM dropped, line ends
// made LF); a ".md" or ".markdown" file (any case) is simplified. Only a
// regular file is opened, and at most kMaxScriptBytes + 1 bytes are read, so
// a device, a FIFO or a folder fails at once. False with `error` (may be
// null) set to "Unable to open <path>" or "The file is too large for a
// script".
bool loadScript(const std::string& path, QString& text, std::string* error = nullptr);
// The checks of loadScript without the read (the file opened without
// waiting and looked at): what a caller refuses at once before it has the
// file read beside the GUI thread.
bool scriptAllowed(const std::string& path, std::string* error = nullptr);

// Markdown as plain script text: fences dropped (their lines kept as they
// are), rules made empty lines, images and links their text, emphasis and
// backquotes removed, quote markers dropped and dash items bulleted.
// Headings pass, so they become sections.
QString simplifyMarkdown(const QString& markdown);

}  // namespace kvn::presenter
