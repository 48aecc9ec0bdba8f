#include "sources/capture/capture_permission.h"
#include "url_catcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace kvn {
namespace {

TEST(PrivacyBox, OpenSettingsOpensThePrivacyPageOfItsKind)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("ms-settings"), &catcher, "open");
    showPrivacyBox(PermissionKind::Microphone);
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<QMessageBox*>(widget))
            box = found;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Kavren"));
    EXPECT_EQ(box->text(), QStringLiteral("Kavren is not allowed to use the microphone."));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Turn Kavren on in Settings \u25B8 Privacy \u25B8 Microphone."));
    QPushButton* open = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Open Settings"))
            open = qobject_cast<QPushButton*>(button);
    }
    ASSERT_NE(open, nullptr);
    open->click();
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toString(), QStringLiteral("ms-settings:privacy-microphone"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("ms-settings"));
}

}  // namespace
}  // namespace kvn
