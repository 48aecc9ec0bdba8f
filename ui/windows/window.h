#pragma once
// The window kit: a Window is a dialog with a body for its content over a
// dark footer row of buttons; a TabbedWindow adds a narrow column of tab
// buttons beside a stack of scrollable pages, built at once or when their
// tab is first shown. The page helpers give settings pages one look.
#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kvn {

class Window : public QDialog {
    Q_OBJECT
public:
    // width > 0 sizes the window (height <= 0: as tall as its content needs
    // at that width, fitted again when it is first shown) and lets it narrow
    // to min(width, 320); a modeless window deletes itself when closed.
    Window(const QString& title, int width, int height, QWidget* parent, bool modeless);
    ~Window() override;

    // A footer button: `left` ones stay before the stretch in the order
    // added, the others after it; the default one answers Enter. Like every
    // kit button its click first finishes the field being typed in
    // (ui/kit/field_commit.h).
    QPushButton* addButton(const QString& text, bool isDefault, bool left);
    void hideFooter();

    // Closing a modal window keeps the window that opened it in front.
    void done(int result) override;
    // Showing keeps the window on the screen (kvn::keepOnScreen).
    void setVisible(bool visible) override;

    QVBoxLayout* bodyLayout;
    QWidget* body;
    QHBoxLayout* footerLayout;
    QWidget* footer;
    int leftButtonCount = 0;

private:
    bool fitHeight_ = false;  // until first shown
};

class TabbedWindow : public Window {
    Q_OBJECT
public:
    struct TabEntry {
        QString title;
        QPushButton* button;
    };
    struct LazyPage {
        std::function<QWidget*()> build;
        std::function<void()> onBuilt;
    };

    TabbedWindow(const QString& title, int width, int height, QWidget* parent, bool modeless, bool whiteBackground);
    ~TabbedWindow() override;

    QPushButton* addTab(const QString& title, QWidget* page, const QString& iconName);
    QWidget* addPage(const QString& title, QWidget* page, const QString& iconName);
    void addLazyPage(const QString& title, std::function<QWidget*()> build, const QString& iconName,
                     std::function<void()> onBuilt = {});
    // Checks the tab of that title (building its page once) and shows it;
    // a title no tab has only unchecks them all. onTabChanged runs either way.
    void showTab(const QString& title);
    void setTabColumnWidth(int width);

    std::function<void(const QString& title)> onTabChanged;
    QVBoxLayout* tabLayout;
    QWidget* tabColumn;
    QStackedWidget* pages;
    std::vector<TabEntry> tabs;
    std::map<int, LazyPage> lazyPages;
    bool whiteBackground;
};

// Puts `page` into `area` in the window's look: dark pages (property "dark")
// on the dark sheet, other pages of a white window as light pages.
void stylePage(TabbedWindow& window, QScrollArea* area, QWidget* page);
QLabel* fixedLabel(const QString& text, int width);
QScrollArea* newScrollArea();
QFrame* sectionHeader(const QString& title);

}  // namespace kvn
