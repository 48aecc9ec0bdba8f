#pragma once
// The rows of the List panel: one List input's items, read from the store
// only when the view asks for a row it draws, so that a list of any length
// costs what the panel shows (a QListView with uniform rows asks for those
// on screen), never a widget or a walk per item. GUI thread only.
#include <QAbstractListModel>

#include <string>

namespace kvn {

class Store;
struct InputState;

class ListItemsModel : public QAbstractListModel {
    Q_OBJECT

public:
    ListItemsModel(Store& store, QObject* parent);

    // Follows the input with `key` (none when empty) as it is now: a reset
    // when the input or its number of items changed, else a repaint of the
    // rows on screen by the view's next paint. Whether it was reset.
    bool follow(const std::string& key);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Text "%1%2" (the play mark and the title or file name), the check box
    // (enabled), the tool tip (the path); the playing row green and bold.
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A check box the user changed: itemChecked; the store is not touched
    // here.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

Q_SIGNALS:
    void itemChecked(int row, bool enabled);

private:
    const InputState* input() const;

    Store& store_;
    std::string key_;
    int rows_ = 0;
};

}  // namespace kvn
