// The kit's buttons take no focus: their click first finishes the field
// being typed in, so that OK (a window's footer) or a Btn in the window's
// body reads what is typed at that moment.
#include "ui/kit/buttons.h"
#include "ui/kit/field_commit.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// A window whose fields store only when their editing finishes, as the
// setup windows' fields do, and whose OK reads what was stored.
struct Form {
    Window window{QStringLiteral("Form"), 400, 200, nullptr, false};
    // The fields are created without a parent; adding them to the window's layout below hands them
    // to the window, which deletes them.
    QLineEdit* name = new QLineEdit(QStringLiteral("old.mp4"));
    QSpinBox* port = new QSpinBox;
    QComboBox* host = new QComboBox;
    QString storedName = QStringLiteral("old.mp4");
    int storedPort = 8000;
    QString storedHost;
    QString readByOk;

    Form()
    {
        // The window is a member, not a heap object of its own, so closing it must not delete it.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        port->setRange(1, 65535);
        port->setValue(8000);
        // With tracking on, typing 9001 would already store 9, 90 and so on, and the port would be
        // right without any commit.
        port->setKeyboardTracking(false);
        // Must come before the connection to host->lineEdit(), which is null while the list is not
        // editable.
        host->setEditable(true);
        for (QWidget* field : {static_cast<QWidget*>(name), static_cast<QWidget*>(port), static_cast<QWidget*>(host)})
            window.bodyLayout->addWidget(field);
        QObject::connect(name, &QLineEdit::editingFinished, [this] { storedName = name->text(); });
        QObject::connect(port, &QSpinBox::valueChanged, [this](int v) { storedPort = v; });
        QObject::connect(host->lineEdit(), &QLineEdit::editingFinished, [this] { storedHost = host->currentText(); });
        QPushButton* ok = window.addButton(QStringLiteral("OK"), true, false);
        auto* apply = new Btn(QStringLiteral("Apply"), QString());
        window.bodyLayout->addWidget(apply);
        for (QPushButton* button : {ok, static_cast<QPushButton*>(apply)})
            QObject::connect(button, &QPushButton::clicked, [this] {
                // Reads the stored values, not the fields, so an edit not finished before this
                // handler runs shows up as the old value. An empty host leaves a trailing space:
                // "old.mp4 8000 ".
                readByOk = storedName + " " + QString::number(storedPort) + " " + storedHost;
            });
        window.show();
        window.activateWindow();
        // A field gets the application's focus only in the active window, and the tests depend on
        // that focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void type(QWidget* field, const QString& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        // Selects the old content so that the typed text replaces it instead of being added to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }
    void click(const char* text)
    {
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->text() == QLatin1String(text))
                button->click();
    }
};

TEST(FieldCommit, OkReadsWhatIsTypedAtThatMoment)
{
    const struct {
        const char* what;
        int field;  // 0 name, 1 port, 2 host
        const char* typed;
        const char* read;
    } cases[] = {
        {"a file name", 0, "rec2.mp4", "rec2.mp4 8000 "},
        {"a number", 1, "9001", "old.mp4 9001 "},
        {"an editable list's text", 2, "studio-a", "old.mp4 8000 studio-a"},
    };
    for (const char* button : {"OK", "Apply"}) {
        for (const auto& c : cases) {
            // A fresh form for each pair of button and field, so the two untouched fields must
            // read as their initial values.
            Form form;
            QWidget* fields[] = {form.name, form.port, form.host};
            form.type(fields[c.field], QString::fromUtf8(c.typed));
            // Guards the test's point: had the field already lost focus, its value would be stored
            // before the click. Focus on an editor inside the field counts too.
            ASSERT_EQ(QApplication::focusWidget() == fields[c.field] ||
                          fields[c.field]->isAncestorOf(QApplication::focusWidget()),
                      true)
                << c.what << ": still typing";
            form.click(button);
            EXPECT_EQ(form.readByOk.toStdString(), c.read) << c.what << ", then " << button;
        }
    }
}

TEST(FieldCommit, OnlyTheButtonsWindowAndOnlyFieldsAreTouched)
{
    Form form;
    // Shown last, so it is the active window and holds the focused field while the commit is asked
    // for the first form.
    Form other;
    other.type(other.name, QStringLiteral("typed elsewhere"));
    commitFocusedField(&form.window);  // another window's field keeps its edit
    EXPECT_EQ(other.storedName.toStdString(), "old.mp4");
    EXPECT_EQ(QApplication::focusWidget(), other.name);
}

}  // namespace
}  // namespace kvn
