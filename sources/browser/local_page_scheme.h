#pragma once
// A Browser page from a file as a page host loads it (page_host.h):
// no "file:" address, but "kvn-page://<host>/<name>", the host standing for
// the page's folder, which the program opens when it loads the page and
// holds while the page or its history shows it (local_folder.h); the host
// reads only that folder's files, each handed over by the program.
#include "app/call_gate.h"

#include <QString>
#include <QUrl>
#include <memory>

namespace kvn {

class LocalFolder;

// A page from a file as the host is to load it.
struct LocalPage {
    std::shared_ptr<const LocalFolder> folder;  // null when it is not shown
    QUrl url;                                   // "kvn-page://<host>/<name>?<query>#<fragment>"
    QString refusal;                            // why it is not shown
};

// The page of a "file:" address (model/program_trust.h, isLocalPageAddress)
// as `caller` named it, its folder held while the result or a copy of its
// folder lives. Refused: what the gate refuses that caller
// (app/call_gate.h, privateFileRefusal), judged on the address and again on
// the folder's real path once it is open (a hidden name anywhere on it
// makes it private); "view-source:" (the engine's view of a source is no
// page); a file that is not HTML (".html", ".htm"); a folder with a link anywhere on its path, one another account
// may write, one that cannot be opened. GUI thread.
LocalPage openLocalPage(const QString& address, const Caller& caller);

}  // namespace kvn
