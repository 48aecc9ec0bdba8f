// The Web Browser page: the address and size of a page drawn off screen,
// with a style sheet of its own. The browser engine is one for the whole
// program, so its version and GPU switch are shown but fixed.
#include "model/input_select_rules.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kvn {

namespace {

struct BrowserForm {
    QPointer<QLineEdit> url;
    QPointer<QSpinBox> width, height;
    QPointer<QComboBox> version;
    QPointer<QCheckBox> disableGpu;
    QPointer<QPlainTextEdit> css;
};

QSpinBox* pixelsBox(int maximum, int value)
{
    auto* box = new QSpinBox;
    box->setRange(16, maximum);
    box->setValue(value);
    return box;
}

std::vector<InputSpec> collectBrowser(const BrowserForm& form, QString& error)
{
    if (!form.url || !form.width || !form.height || !form.version || !form.disableGpu || !form.css)
        return {};
    const std::string address = browserAddress(form.url->text().toStdString());
    if (address.empty()) {
        error = QStringLiteral("Please enter a URL.");
        return {};
    }
    InputSpec wanted;
    wanted.type = "Browser";
    // A page's address is its source's `path` everywhere in the program
    // (presets holding it in `url` are moved over as they load).
    wanted.source.path = address;
    wanted.source.browser = BrowserSettings{.width = form.width->value(),
                                            .height = form.height->value(),
                                            .css = form.css->toPlainText().toStdString(),
                                            .version = form.version->currentText().toStdString(),
                                            .disableGpu = form.disableGpu->isChecked()};
    return {std::move(wanted)};
}

}  // namespace

QWidget* browserPage(InputSelect& dialog)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    BrowserForm form;
    form.url = new QLineEdit;
    form.url->setPlaceholderText(QStringLiteral("https://"));
    form.width = pixelsBox(7680, 1920);
    form.height = pixelsBox(4320, 1080);
    form.version = new QComboBox;
    form.version->addItems({QStringLiteral("V115"), QStringLiteral("V96"), QStringLiteral("V75")});
    form.version->setEnabled(false);
    form.version->setToolTip(QStringLiteral("Kavren has one built-in browser engine (Qt WebEngine)"));
    form.disableGpu = new QCheckBox(QStringLiteral("Disable GPU Acceleration"));
    form.disableGpu->setEnabled(false);
    form.disableGpu->setToolTip(QStringLiteral("The built-in browser engine is shared by all Web Browser inputs: "
                                               "GPU acceleration cannot be switched per input"));
    form.css = new QPlainTextEdit;
    form.css->setMaximumHeight(110);
    // A hint only: an empty editor stores no style sheet.
    form.css->setPlaceholderText(
        QStringLiteral("body { background-color: rgba(0, 0, 0, 0); margin: 0px auto; overflow: hidden; }"));

    auto* grid = new QGridLayout;
    grid->setColumnStretch(5, 1);
    grid->addWidget(new QLabel(QStringLiteral("URL")), 0, 0);
    grid->addWidget(form.url, 0, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Width")), 1, 0);
    grid->addWidget(form.width, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height")), 1, 2);
    grid->addWidget(form.height, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Browser Version")), 2, 0);
    grid->addWidget(form.version, 2, 1);
    grid->addWidget(form.disableGpu, 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("CSS")), 3, 0, Qt::AlignTop);
    grid->addWidget(form.css, 3, 1, 1, 5);
    layout->addLayout(grid);
    layout->addStretch();

    dialog.collectors[QStringLiteral("Web Browser")] = [form](QString& error) { return collectBrowser(form, error); };
    return page;
}

}  // namespace kvn
