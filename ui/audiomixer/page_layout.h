#pragma once
// The layout every page of the Audio Settings window starts from.
class QVBoxLayout;
class QWidget;

namespace kvn {

// A vertical box on `page` with the window's page margins (14, 12, 14, 12)
// and spacing 8.
QVBoxLayout* pageLayout(QWidget* page);

}  // namespace kvn
