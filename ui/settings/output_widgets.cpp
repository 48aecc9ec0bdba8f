/*
 * Supplies the source list, the overlay selector and the layout pictures for the output settings.
 * The selector button owns no flags: a click opens a menu that edits the caller's vector through
 * an accessor, reports the change and then renews the button's text. That accessor is called
 * afresh for each use, so what it refers to must live as long as the button. The source list and
 * the thumbnails are built anew from their arguments on each call and keep nothing.
 */
#include "ui/settings/output_widgets.h"

#include "model/input_kinds.h"
#include "model/input_state.h"
#include "render/multiview_layouts.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

constexpr int kOverlayFlags = 16;
constexpr int kPlainOverlays = 8;  // then the stingers

// 0 gives "Overlay 1", 7 "Overlay 8", 8 "Stinger 1" and 15 "Stinger 8".
QString flagName(int i)
{
    return i < kPlainOverlays ? QStringLiteral("Overlay %1").arg(i + 1)
                                : QStringLiteral("Stinger %1").arg(i - kPlainOverlays + 1);
}

// The menu of the button, shown under it; a flipped flag opens it again.
void showOverlayMenu(QPushButton* button, std::function<std::vector<bool>&()> flags,
                     std::function<void()> changed, std::function<void()> refresh)
{
    QMenu menu(button);
    std::vector<bool>& current = flags();
    // A shorter stored list counts its missing flags as on. The caller's vector is padded in
    // place, even if the menu is then dismissed.
    current.resize(kOverlayFlags, true);
    std::vector<QAction*> entries;
    for (int i = 0; i < kOverlayFlags; ++i) {
        QAction* entry = menu.addAction(flagName(i));
        entry->setCheckable(true);
        entry->setChecked(current[std::size_t(i)]);
        entries.push_back(entry);
    }
    menu.addSeparator();
    QAction* allOn = menu.addAction(QStringLiteral("Turn All On"));
    QAction* allOff = menu.addAction(QStringLiteral("Turn All Off"));
    // Stays null when the menu is dismissed, which ends the function without reporting a change.
    QAction* chosen = nullptr;
    QObject::connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* action) { chosen = action; });
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
    if (!chosen)
        return;
    // Fetched again because other events run while the menu is open and may have replaced the
    // vector, leaving the first reference dangling.
    std::vector<bool>& target = flags();
    target.resize(kOverlayFlags, true);
    if (chosen == allOn || chosen == allOff) {
        std::fill(target.begin(), target.end(), chosen == allOn);
    } else {
        const auto it = std::find(entries.begin(), entries.end(), chosen);
        const std::size_t i = std::size_t(it - entries.begin());
        target[i] = !target[i];
    }
    // The callback runs before the button's text is renewed, so the text shows whatever flags the
    // callback leaves behind.
    if (changed)
        changed();
    refresh();
    if (chosen != allOn && chosen != allOff)
        QTimer::singleShot(0, button, [button, flags, changed, refresh] {
            showOverlayMenu(button, flags, changed, refresh);
        });
}

}  // namespace

std::vector<std::pair<QString, QString>> outputSourceItems(const std::vector<InputState>& inputs)
{
    std::vector<std::pair<QString, QString>> items = {
        {QStringLiteral("Output"), QStringLiteral("Output")},
        {QStringLiteral("Preview"), QStringLiteral("Preview")},
        {QStringLiteral("MultiView"), QStringLiteral("MultiView")},
        {QStringLiteral("MultiView2"), QStringLiteral("MultiView 2")},
        {QStringLiteral("Replay"), QStringLiteral("Replay")},
    };
    int mix = 2;  // the main mix is Mix 1
    // Numbers follow the order of the inputs, and a copy uses none up: a mix, its copy and another
    // mix give Mix2 and Mix3.
    for (const InputState& input : inputs)
        if (picturedBy(input.type, PictureOrigin::Mix) && input.virtualOf.empty()) {
            items.emplace_back(QStringLiteral("Mix%1").arg(mix),
                               QStringLiteral("Mix %1 - %2").arg(mix).arg(QString::fromStdString(input.title)));
            ++mix;
        }
    // The extra mixes appear here a second time, under their input numbers.
    for (const InputState& input : inputs)
        items.emplace_back(QStringLiteral("Input%1").arg(input.number),
                           QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)));
    return items;
}

QString overlaysButtonText(const std::vector<bool>& flags)
{
    const auto on = std::count(flags.begin(), flags.end(), true);
    // An empty list has 0 flags on out of 0 and so reads "All On", in keeping with the menu, which
    // treats missing flags as on.
    const QString state = on == qsizetype(flags.size()) ? QStringLiteral("All On")
                          : on == 0                     ? QStringLiteral("All Off")
                                                        : QStringLiteral("Custom");
    return state + QStringLiteral("  \u25BE");
}

QPushButton* overlaysButton(std::function<std::vector<bool>&()> flags, std::function<void()> changed,
                            const std::function<void(std::function<void()>)>& addRefresher)
{
    auto* button = new QPushButton;
    button->setFixedWidth(86);
    // Holds the raw button pointer, so whoever receives it through addRefresher must not call it
    // once the button is gone.
    const auto refresh = [button, flags] { button->setText(overlaysButtonText(flags())); };
    QObject::connect(button, &QPushButton::clicked, button,
                     [button, flags, changed, refresh] { showOverlayMenu(button, flags, changed, refresh); });
    addRefresher(refresh);
    return button;
}

QPixmap layoutThumbnail(int layout, int width)
{
    const int height = int(std::lround(width * 9.0 / 16.0));
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Sized in device pixels, rounded up so the whole logical area is covered: 160 wide at a ratio
    // of 1.5 gives 240 x 135. Once the ratio is set, the painter below works in logical pixels.
    QPixmap picture(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))));
    picture.setDevicePixelRatio(ratio);
    picture.fill(QColor(QStringLiteral("#111")));
    const int index = clampedLayout(layout);
    const bool program = layoutShowsProgram(index);
    QPainter painter(&picture);
    const std::vector<TileRect>& tiles = multiviewLayouts()[std::size_t(index)].tiles;
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        const TileRect& tile = tiles[k];
        // The first two tiles have a special meaning only in layouts that show the program;
        // otherwise they are grey like the rest.
        const QColor colour = program && k == 0   ? QColor(QStringLiteral("#C77A1E"))
                              : program && k == 1 ? QColor(QStringLiteral("#2F7D32"))
                                                  : QColor(QStringLiteral("#8A9099"));
        // Tiles are fractions of the picture, inset by one pixel per side so neighbours stay
        // apart: x 0.5 and width 0.5 at 160 wide give 81 and 78. The minimum of 1 keeps a tiny
        // tile from vanishing.
        painter.fillRect(QRectF(tile.x * width + 1, tile.y * height + 1, std::max(1.0, tile.width * width - 2),
                                std::max(1.0, tile.height * height - 2)),
                         colour);
    }
    return picture;
}

}  // namespace kvn
