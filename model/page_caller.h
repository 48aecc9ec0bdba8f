#pragma once
// Who named the page a Browser input shows. A page that a caller past this
// user names (BrowserNavigate or AddInput over HTTP, TCP, OSC, a stored
// action; a preset opened by one, or made elsewhere) opens in a web profile
// of its own, off the record: none of the operator's cookies, storage or
// cache, and nothing kept (sources/browser/page_host.h). The
// operator's own pages keep the persistent profile. The address named is
// kept with the input (saved with the show), so that a reload, a restart
// or a show saved and opened again still opens it off the record, while
// an address the operator gives the input later is the operator's.
#include <string>

namespace kvn {

struct InputSource;

// Keeps `address` as named from elsewhere, or forgets any address so kept.
void namePage(InputSource& source, const std::string& address, bool fromElsewhere);
// The same for the address the source loads now (model/input_source_fields.h).
void nameShownPage(InputSource& source, bool fromElsewhere);
// Whether `address` is the one a caller from elsewhere named for the input.
bool namedElsewhere(const InputSource& source, const std::string& address);

}  // namespace kvn
