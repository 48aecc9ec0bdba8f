#include "ui/main/picture_support.h"

#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>

namespace kvn {

bool glViewsSupported()
{
    // Null until the GUI application has set up its platform, which counts as no support.
    const QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    return platform && platform->hasCapability(QPlatformIntegration::RhiBasedRendering) &&
           platform->hasCapability(QPlatformIntegration::OpenGL);
}

QWidget* blackPlace(QWidget* parent)
{
    auto* place = new QWidget(parent);
    // Lets the widget paint the style sheet's background.
    place->setAttribute(Qt::WA_StyledBackground);
    place->setStyleSheet(QStringLiteral("background:#000000;"));
    return place;
}

}  // namespace kvn
