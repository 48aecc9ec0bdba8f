/*
 * Ties a combo box to the report range: the item data carries each kind as an int, so a choice is
 * read back without its text or position.
 */
#include "production/insight/range_box.h"

#include <QComboBox>
#include <QDateTime>

#include <algorithm>

namespace kvn::insight {

QComboBox* makeRangeBox(QWidget* parent, asrun::RangeKind selected)
{
    auto* box = new QComboBox(parent);
    for (const asrun::RangeKind kind :
         {asrun::RangeKind::LastRecording, asrun::RangeKind::LastStream, asrun::RangeKind::WholeSession})
        box->addItem(QString::fromStdString(asrun::rangeName(int(kind))), int(kind));
    // findData gives -1 for an unlisted kind, which max turns into 0.
    box->setCurrentIndex(std::max(0, box->findData(int(selected))));
    return box;
}

asrun::RangeKind rangeOf(const QComboBox* box)
{
    return asrun::RangeKind(box->currentData().toInt());
}

QString localClock(double ms)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ms)).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace kvn::insight
