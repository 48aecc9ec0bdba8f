#pragma once
// The one reader of what an input's address or path is. The preset hold
// (model/program_trust.h), the private-file rule (model/chosen_folders.h,
// model/media_path.h), the gate of every function that names a file
// (app/call_gate.h, the dispatcher) and the Browser loader all take an
// address through here, so that no two of them read one differently.
//
// An address is read exactly as written. Readers differ on what they trim
// (a URL parser drops tabs and line breaks anywhere and C0 controls and
// spaces at the ends, a text field every Unicode space, the media reader
// nothing), so an address that any of them would trim is refused, never
// trimmed: white space or a control character at either end, or in the
// scheme, of the address or of one it wraps ("view-source:…", the media
// reader's "concat:a|b", "cache:", "crypto+…", "subfile,…:"), and a control
// character anywhere. Any thread.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct InputAddress {
    // Why the address is refused, as a caller is answered ("Refused: …");
    // empty when it was read.
    std::string refusal;
    // What a page loads: the address past every "view-source:", and its
    // scheme in lower case (empty for a path). Empty when refused.
    QString shown;
    QString scheme;
    // The local files it names, as their readers take them: "file:" with any
    // host ("file://localhost/…"), percent-decoded, backslashes as slashes;
    // an absolute path; every address a wrapper holds, a relative one in the
    // working folder, where the media reader opens it. None for a network
    // address, one that reads no file ("data:", "about:"), a bare relative
    // path (its caller anchors it first), or a refused address.
    std::vector<QString> files;

    bool refused() const { return !refusal.empty(); }
    // A "file:" address, or an absolute path (a path is a file).
    bool isFilePage() const
    {
        return scheme == QLatin1String("file") ||
               (scheme.isEmpty() && shown.startsWith(QLatin1Char('/')) && !shown.startsWith(QLatin1String("//")));
    }
};

// Reads `text` (UTF-8) as the program takes an input's address or path.
InputAddress readInputAddress(std::string_view text);

// Whether a code point is one a reader may trim or drop: a control (C0,
// DEL, C1), white space (every code point Unicode or Qt calls a space,
// U+0085, U+00A0, U+2028, U+2029 among them) or a format character
// (U+FEFF, U+200B, U+2060, …).
bool invisibleCodePoint(char32_t c);

}  // namespace kvn
