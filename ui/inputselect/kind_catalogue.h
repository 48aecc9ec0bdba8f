#pragma once
// What the dialog's kind list shows: the built-in kinds with their icons, the
// kinds modules register (placed after the built-in kind they name), and the
// categories that group them, as tables; the list's rows as a pure function
// of the kinds, the stored favourites and hidden kinds and "Show Hidden
// Types". GUI thread (the registry is read at dialog construction).
#include "ui/inputselect/input_select_dialog.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace kvn {

class InputPageRegistry;

// QSettings keys of the operator's choices.
inline constexpr char kFavouritesKey[] = "inputSelect/favourites";
inline constexpr char kHiddenKey[] = "inputSelect/hidden";

// The built-in kind names, in the dialog's order.
const QStringList& builtInKindNames();
bool isBuiltInKind(const QString& name);

// The catalogue: each built-in kind for which `hasPage` holds, followed by
// the registered kinds placed after it; then the registered kinds placed
// after no built-in kind. A registered kind named like a built-in one only
// supplies that kind's page.
std::vector<KindEntry> assembleKinds(const InputPageRegistry& registered,
                                     const std::function<bool(const QString&)>& hasPage);

struct KindRow {
    QString text;  // a kind name, or a header's title in upper case
    bool header = false;
    bool hidden = false;  // a hidden kind listed because hidden ones are shown
    QString icon;
};

// Favourites first (under "★ Favourites"), then each category with a kind
// to show, then "Other" for kinds no category names.
std::vector<KindRow> kindRows(const std::vector<KindEntry>& kinds, const QStringList& favourites,
                              const QStringList& hidden, bool showHidden);

}  // namespace kvn
