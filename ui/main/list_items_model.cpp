/*
 * Presents the items of one input's list to a Qt view, reading them live from the store by key.
 * The model holds only the followed key and the row count it last announced. follow resets it when
 * either changes, while data and setData check rows against the store's present list. Ticking a
 * box changes nothing here: it only emits itemChecked.
 */
#include "ui/main/list_items_model.h"

#include "model/input_records.h"
#include "model/input_state.h"
#include "model/store.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>

namespace kvn {

namespace {

int itemCount(const InputState* input) { return input && input->list ? int(input->list->items.size()) : 0; }

}  // namespace

ListItemsModel::ListItemsModel(Store& store, QObject* parent) : QAbstractListModel(parent), store_(store) {}

const InputState* ListItemsModel::input() const { return key_.empty() ? nullptr : store_.inputByKey(key_); }

// Returns whether a reset was made. A new title, tick or selection with the same number of items
// makes none, so the caller has to repaint for those. An empty key gives no rows.
bool ListItemsModel::follow(const std::string& key)
{
    const int rows = key.empty() ? 0 : itemCount(store_.inputByKey(key));
    if (key == key_ && rows == rows_)
        return false;
    beginResetModel();
    key_ = key;
    rows_ = rows;
    endResetModel();
    return true;
}

int ListItemsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant ListItemsModel::data(const QModelIndex& index, int role) const
{
    const InputState* in = input();
    const int row = index.row();
    // The store may have changed since the last reset: its rows are the truth.
    if (!index.isValid() || row < 0 || row >= itemCount(in))
        return {};
    const ListItem& item = in->list->items[std::size_t(row)];
    const bool selected = row == in->selectedIndex;
    switch (role) {
    case Qt::DisplayRole: {
        const QString prefix = !selected                 ? QStringLiteral("    ")
                               : in->state == "Running" ? QStringLiteral("\u25B6  ")
                                                        : QStringLiteral("\u25A0  ");
        // Only an absent title falls back to the file name, as "/clips/intro.mp4" to "intro.mp4";
        // a title set to empty text shows empty.
        const QString name =
            item.title ? QString::fromStdString(*item.title) : QFileInfo(QString::fromStdString(item.path)).fileName();
        return prefix + name;
    }
    case Qt::CheckStateRole:
        return item.enabled ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        return QString::fromStdString(item.path);
    case Qt::ForegroundRole:
        return selected ? QVariant(QColor(0x5C, 0xFF, 0x5C)) : QVariant();
    case Qt::FontRole:
        if (selected) {
            QFont bold;
            bold.setWeight(QFont::Bold);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ListItemsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool ListItemsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= itemCount(input()))
        return false;
    // The tick shown comes from the store, so it moves only once a receiver has changed the item
    // there.
    Q_EMIT itemChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

}  // namespace kvn
