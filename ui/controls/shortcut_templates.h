#pragma once
// The modal "Shortcut Templates" dialog: "Current" (the machine's shortcut
// list) and every built-in and imported template as a picture of its
// controller, applied to the machine's list by replacing or appending it,
// imported from and exported to shortcut files, and saved as a PNG. The
// store changes only on Apply, in one settings patch. GUI thread.
#include "ui/controls/controller_templates.h"
#include "ui/windows/window.h"

#include <QImage>

#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace kvn {

class ShortcutImporterRegistry;
class Store;

class ShortcutTemplatesDialog : public Window {
    Q_OBJECT
public:
    ShortcutTemplatesDialog(QWidget* parent, Store& store, const ShortcutImporterRegistry& importers);

    // The list again ("Current" first, the others by name), `name` selected
    // (the first row when none has it) and its kind in "Display as".
    void rebuild(const QString& name);
    // The selected template drawn at the scroll area's width.
    void redraw();
    // Replace or Append (asked when the machine has shortcuts), then a toast.
    void apply();
    // Import: the template is listed and selected once it has been read.
    void importFile();
    void exportSelected();
    void saveGraphic();

    const Template& selected() const;
    const QImage& picture() const { return picture_; }

    QListWidget* list;
    QComboBox* displayAs;
    QLabel* count;
    QLabel* pictureLabel;
    QScrollArea* scroll;
    QPushButton* applyButton;

private:
    void selectionChanged();

    Store& store_;
    const ShortcutImporterRegistry& importers_;
    std::vector<Template> templates_;
    QImage picture_;
};

// Runs the dialog over `parent` until it closes.
void showShortcutTemplates(QWidget* parent, Store& store, const ShortcutImporterRegistry& importers);

}  // namespace kvn
