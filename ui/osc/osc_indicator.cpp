/*
 * Paints a small OSC status mark that follows the server's signals and opens the OSC Monitor on a
 * mouse press. The activity signal starts a flash, statusChanged re-reads whether OSC is enabled,
 * and paintEvent asks the server at paint time whether it is listening, so only the flash flag is
 * stored here.
 */
#include "ui/osc/osc_indicator.h"

#include "remote/osc/osc_server.h"
#include "ui/osc/osc_ui.h"

#include <QPainter>
#include <QTimer>

namespace kvn {

OscIndicator::OscIndicator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("oscIndicator"));
    setFixedSize(46, 16);
    setStyleSheet(QStringLiteral("background:transparent;"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("OSC — click for the OSC Monitor"));
    OscServer& server = OscServer::instance();
    setVisible(server.settings().enabled);
    // One flash at a time: at most two repaints per 120 ms however busy the traffic.
    connect(&server, &OscServer::activity, this, [this] {
        if (flashing_)
            return;
        flashing_ = true;
        update();
        // With this widget as context, the callback is dropped if the widget is destroyed first.
        QTimer::singleShot(120, this, [this] {
            flashing_ = false;
            update();
        });
    });
    connect(&server, &OscServer::statusChanged, this, [this] {
        setVisible(OscServer::instance().settings().enabled);
        // Listening can change while the visibility stays the same, so a repaint is asked for as
        // well.
        update();
    });
}

void OscIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const bool bound = OscServer::instance().listening();
    p.setBrush(QColor(bound ? (flashing_ ? "#7CFF7C" : "#189618") : "#D01818"));
    p.drawEllipse(QRectF(3, 4, 8, 8));
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor("#D8DADD"));
    p.drawText(QRect(15, 0, width() - 15, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("OSC"));
}

void OscIndicator::mousePressEvent(QMouseEvent*) { openOscMonitor(); }

}  // namespace kvn
