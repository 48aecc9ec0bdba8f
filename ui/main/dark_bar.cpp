/*
 * Builds a strip of fixed height whose style rule is tied to the object name, so child widgets do
 * not match it.
 */
#include "ui/main/dark_bar.h"

#include <QString>
#include <QWidget>

namespace kvn {

QWidget* darkBar(int height, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("darkBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#darkBar{background:#0A0F14;}"));
    bar->setFixedHeight(height);
    return bar;
}

}  // namespace kvn
