// The Alerts page: which status alerts the program shows and the threshold
// of the low-volume alert, read by the engine's status alert.
#include "ui/kit/settings_widgets.h"
#include "ui/settings/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace kvn {

namespace {

constexpr double kDefaultVolumeDb = -20.0;

// The level as the operator typed it; anything else reads as the default.
double volumeDbOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : kDefaultVolumeDb;  // "inf" and "nan" are no level
}

}  // namespace

QWidget* SettingsWindow::buildAlerts()
{
    const auto [page, layout] = pageFrame();

    addSection(layout, QStringLiteral("Volume Alert"));
    auto* row = new QHBoxLayout;
    row->addWidget(chk(QStringLiteral("Display alert on UI and MultiView when Volume drops below"),
                       [](AppSettings& s) -> bool& { return s.alerts.volume; }));
    auto* level = new QComboBox;
    level->setEditable(true);
    level->setFixedWidth(60);
    level->addItems({QStringLiteral("-6"), QStringLiteral("-12"), QStringLiteral("-18"), QStringLiteral("-20"),
                     QStringLiteral("-40")});
    level->setInsertPolicy(QComboBox::NoInsert);
    // Written as typed, without a refresh, so the box keeps the text.
    connect(level, &QComboBox::currentTextChanged, level,
            [this](const QString& text) { edited_.alerts.volumeDb = volumeDbOf(text); });
    addRefresher([this, level] {
        if (level->hasFocus())
            return;
        const QSignalBlocker block(level);
        level->setCurrentText(QString::number(edited_.alerts.volumeDb, 'g', 6));
    });
    row->addWidget(level);
    row->addWidget(new QLabel(QStringLiteral("dB for")));
    row->addWidget(dspin(1, 3600, 1, 0, [](AppSettings& s) -> double& { return s.alerts.volumeSeconds; }, 60));
    row->addWidget(new QLabel(QStringLiteral("seconds.")));
    row->addStretch(1);
    layout->addLayout(row);

    addSection(layout, QStringLiteral("Fade To Black Alert"));
    layout->addWidget(chk(QStringLiteral("Display alert on UI and MultiView when Fade To Black (FTB) enabled"),
                          [](AppSettings& s) -> bool& { return s.alerts.ftb; }));
    addSection(layout, QStringLiteral("No Recording Alert"));
    layout->addWidget(chk(QStringLiteral("Display alert on UI and MultiView when NOT Recording"),
                          [](AppSettings& s) -> bool& { return s.alerts.noRecording; }));
    layout->addStretch(1);
    return page;
}

}  // namespace kvn
