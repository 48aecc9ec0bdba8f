#pragma once
// One shortcut of the Shortcuts Panel as a 140 x 86 tile: its title or
// function, its descriptions and input, its keys, and the tally of its
// input read at paint time; an "Image" display's picture, read beside the
// GUI thread, once it has arrived. A press runs the shortcut and flashes
// the tile. GUI thread.
#include "model/control_settings.h"

#include <QImage>
#include <QWidget>

namespace kvn {

class Engine;

class ShortcutTile : public QWidget {
    Q_OBJECT
public:
    ShortcutTile(Engine& engine, const Shortcut& shortcut, QWidget* parent);
    ~ShortcutTile() override;

    const Shortcut& shortcut() const { return shortcut_; }
    // The background: the tally colour of its input, else the default; a
    // "Colour" display's own colour wins.
    QColor background() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void readPictureBeside(const QString& path);

    Engine& engine_;
    Shortcut shortcut_;
    QImage image_;
    bool flash_ = false;
};

// Tile columns in a viewport that wide: 140-pixel tiles, 6-pixel spacing,
// 8-pixel margins; 1 when fewer than 2 fit.
int shortcutColumns(int viewportWidth);

}  // namespace kvn
