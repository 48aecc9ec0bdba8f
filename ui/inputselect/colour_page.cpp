// The Colour page: a solid colour, colour bars or a transparent picture.
// The colour is shared by the swatch, its dialog and the collector.
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QColor>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace kvn {

namespace {

// Builds a page where three radio buttons choose the kind of picture and a swatch button opens a
// colour dialog. The chosen colour lives in one shared object: the swatch's click handler writes
// it, and the collector stored in the dialog reads it when called.
void styleSwatch(QPushButton* swatch, const QColor& colour)
{
    swatch->setStyleSheet(QStringLiteral("background:%1;border:1px solid #555;").arg(colour.name()));
}

}  // namespace

QWidget* colourPage(InputSelect& dialog)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    // Held by shared_ptr because the click handler and the collector both run after this function
    // has returned, when a plain local would be gone.
    auto colour = std::make_shared<QColor>(Qt::black);
    auto* solid = new QRadioButton(QStringLiteral("Colour"));
    solid->setChecked(true);
    auto* swatch = new QPushButton;
    swatch->setFixedSize(60, 28);
    styleSwatch(swatch, *colour);
    auto* row = new QHBoxLayout;
    row->addWidget(solid);
    row->addWidget(swatch);
    row->addStretch();
    layout->addLayout(row);
    auto* bars = new QRadioButton(QStringLiteral("Colour Bars"));
    auto* transparent = new QRadioButton(QStringLiteral("Transparent"));
    layout->addWidget(bars);
    layout->addWidget(transparent);
    layout->addStretch();

    QObject::connect(swatch, &QPushButton::clicked, swatch, [&dialog, colour, swatch, solid] {
        const QColor chosen = QColorDialog::getColor(*colour, &dialog, QStringLiteral("Color"));
        if (!chosen.isValid())
            return;  // cancelled
        *colour = chosen;
        styleSwatch(swatch, chosen);
        // Picking a colour also selects the solid kind, so the choice takes effect even if bars or
        // transparent was selected before.
        solid->setChecked(true);
    });

    dialog.collectors[QStringLiteral("Colour")] = [colour, bars = QPointer<QRadioButton>(bars),
                                                   solid = QPointer<QRadioButton>(solid)](QString&) {
        InputSpec wanted;
        if (bars && bars->isChecked()) {
            wanted.type = "ColourBars";
            wanted.source.colourMode = "ColourBars";
        } else {
            wanted.type = "Colour";
            // name() gives #rrggbb, so an orange of (255, 128, 0) is stored as "#FF8000". The
            // colour is stored for a transparent picture too; only colourMode tells the two apart.
            wanted.source.colour = colour->name().toUpper().toStdString();
            wanted.source.colourMode = solid && solid->isChecked() ? "Colour" : "Transparent";
        }
        return std::vector<InputSpec>{std::move(wanted)};
    };
    return page;
}

}  // namespace kvn
