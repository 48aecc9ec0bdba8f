#pragma once
// The program's own scheme for Browser pages from files. The engine loads no
// "file:" address for a Browser input: a page from a file is loaded as
// "kvn-page://<host>/<name>", the host standing for the page's folder,
// which the program holds open (local_folder.h) while a page shows it, and
// the scheme's handler (local_page_handler.h) serves only that folder's
// files. The scheme is registered as the library loads, before any
// application object exists, as the engine needs. It is neither secure nor
// local to the engine: its pages get no service workers, no WebTransport and
// no "file:" loader.
#include <QString>
#include <QUrl>
#include <memory>

namespace kvn {

class LocalFolder;

inline constexpr char kLocalPageScheme[] = "kvn-page";

// A page from a file as the engine is to load it.
struct LocalPage {
    std::shared_ptr<const LocalFolder> folder;  // null when it is not shown
    QUrl url;                                   // "kvn-page://<host>/<name>?<query>#<fragment>"
    QString refusal;                            // why it is not shown
};

// The page of a "file:" address (model/program_trust.h, isLocalPageAddress),
// its folder held and known to the scheme's handler while the result or a
// copy of its folder lives. Refused: "view-source:" (the engine's view of a
// source is a document without the page's confinement, local_page_handler.h),
// a folder that is a link or that another account may write, a folder that
// cannot be opened. GUI thread.
LocalPage openLocalPage(const QString& address);

// The folder a host stands for while something holds it, or null. GUI thread.
std::shared_ptr<const LocalFolder> localPageFolder(const QString& host);

}  // namespace kvn
