#pragma once
// Where the monitors panel puts its three columns: both pictures keep the
// production's aspect and are as large as the panel allows, with the centre
// column of switching controls hidden, between the monitors or in a row
// below them. Pure arithmetic, so it is testable without widgets.
#include <QRect>
#include <QSize>
#include <QString>

namespace kvn {

enum class CentrePlace { Hidden, Between, Bottom };

struct MonitorGeometryInput {
    QSize panel;
    QSize production;        // the compositor's size
    bool masterMeter = true;  // "showMasterMeter": the meters need width beside the pictures
    CentrePlace centre = CentrePlace::Between;
    QString position;  // "Bottom Left" and "Bottom Right" push a bottom row aside
    QSize centreHint;  // the bottom row's size hint
};

struct MonitorGeometry {
    QRect preview;  // column: header, picture, transport row
    QRect output;
    QRect centre;
};

MonitorGeometry monitorGeometry(const MonitorGeometryInput& in);

// The two meters' places (11 px wide) beside the pictures, for a hidden or
// bottom centre column.
QRect centreMeterRect(const QRect& previewColumn);
QRect masterMeterRect(const QRect& outputColumn);

// The panel's minimum size for the centre column's place and its layout's
// minimum height and size hint.
QSize monitorsMinimumSize(CentrePlace centre, int layoutMinimumHeight, const QSize& layoutHint);

}  // namespace kvn
