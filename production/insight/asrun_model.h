#pragma once
// The As-Run Log window's table over the log's events: a kind filter and a
// search text choose the rows; durations and running flags are recomputed
// on every reload, the rows only when the log's revision moved or the
// reload is forced. GUI thread.
#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <vector>

namespace kvn::asrun {
class Log;
}

namespace kvn::insight {

// "%1 %2" of number and title, the title alone for number 0.
QString inputLabel(int number, const QString& title);

class AsRunModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AsRunModel(const asrun::Log& log, QObject* parent);
    ~AsRunModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // True when it reset the model.
    bool reload(bool force);

    int kindFilter = -1;  // -1: every kind
    QString search;       // trimmed; empty: none

private:
    const asrun::Log& log_;
    std::vector<int> rows_;
    std::vector<double> durations_;
    std::vector<bool> running_;
    std::int64_t revision_ = -1;
};

}  // namespace kvn::insight
