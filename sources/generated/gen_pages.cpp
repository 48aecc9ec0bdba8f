/*
 * Builds the settings page and the Add Input page around a form from buildForm. On the settings
 * page each edit becomes a store patch, and the store's change signal loads the input's params
 * back into the form. The Add Input page has no input yet: one shared JSON object gathers the
 * edits, feeds the preview and is read by the function left in `result`.
 */
#include "sources/generated/gen_pages.h"

#include "model/input_state.h"
#include "model/store.h"
#include "sources/generated/form_builder.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace kvn::gen {

QScrollArea* lightScrollArea()
{
    auto* area = new QScrollArea;
    // Lets the content follow the size of the viewport instead of keeping its own.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:#FFFFFF;}"));
    return area;
}

QVBoxLayout* lightContent(QWidget*& content)
{
    content = new QWidget;
    content->setProperty("light", true);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    return layout;
}

namespace {

constexpr QSize kPreviewSize(352, 198);

// Shares `values` with the form callback, which changes them before calling paint, so paint takes
// no arguments. It may run only while `label` exists.
struct PreviewState {
    QLabel* label = nullptr;
    std::shared_ptr<Json> values;
    std::function<QImage(const Json&, QSize, double)> render;
    qint64 startMs = 0;

    void paint() const
    {
        QPixmap pixmap(kPreviewSize);
        QPainter painter(&pixmap);
        // A new pixmap has undefined content, so each frame is painted in full. The checker shows
        // where the rendered image is transparent, or everywhere without a renderer.
        painter.fillRect(pixmap.rect(), QColor(QStringLiteral("#3A3D42")));
        const QColor square(QStringLiteral("#2C2F33"));
        for (int y = 0, row = 0; y < kPreviewSize.height(); y += 8, ++row) {
            for (int x = row % 2 ? 8 : 0; x < kPreviewSize.width(); x += 16)
                painter.fillRect(x, y, 8, 8, square);
        }
        if (render) {
            // Counted from the building of the page, not from the last frame, so late ticks do not
            // add up to a drift; 1500 ms gives 1.5.
            const double seconds = double(QDateTime::currentMSecsSinceEpoch() - startMs) / 1000.0;
            painter.drawImage(0, 0, render(*values, kPreviewSize, seconds));
        }
        painter.end();
        label->setPixmap(pixmap);
    }
};

}  // namespace

QLabel* hintLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("background:#000;color:#fff;padding:7px 12px;font-size:12px;"));
    return label;
}

QWidget* settingsTab(Store& store, const std::string& inputKey, const Schema& schema,
                     std::function<void(QVBoxLayout* layout, QWidget* page)> extra)
{
    QScrollArea* area = lightScrollArea();
    QWidget* content = nullptr;
    QVBoxLayout* layout = lightContent(content);
    // Called before the form is added, so that its widgets come first in the layout.
    if (extra)
        extra(layout, area);

    Json values;  // null: the schema's defaults
    if (const InputState* input = store.inputByKey(inputKey))
        values = paramsOf(*input);
    // The key is copied because the parameter is a reference that may be gone when an edit comes.
    // The nested braces below make an object with this one key.
    Form form = buildForm(schema, values, [&store, inputKey](const std::string& key, const Json& value) {
        patchParams(store, inputKey, Json{{key, value}}, true);
    }, nullptr);
    layout->addWidget(form.widget, 1);
    area->setWidget(content);

    // With `area` as context the connection ends with the page, so setValues cannot reach deleted
    // editors. If the input is gone, the form keeps its last values.
    QObject::connect(&store, &Store::changed, area, [&store, inputKey, setValues = form.setValues] {
        if (const InputState* input = store.inputByKey(inputKey))
            setValues(paramsOf(*input));
    });
    return area;
}

QWidget* inputPage(const QString& hint, const Schema& schema,
                   std::function<QImage(const Json& values, QSize size, double seconds)> preview, bool animate,
                   const std::string& typeName, std::function<std::string(const Json& values)> nameOf,
                   InputPageMaker& result, std::function<bool(const Json& values, QString& error)> accept)
{
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    // Stands outside the scroll area, so the banner stays in place while the form scrolls.
    pageLayout->addWidget(hintLabel(hint));

    QScrollArea* area = lightScrollArea();
    QWidget* content = nullptr;
    QVBoxLayout* layout = lightContent(content);

    // Held jointly by the form callback, the preview and `result`, which needs no widget to read
    // it.
    auto values = std::make_shared<Json>(defaultParams(schema));

    auto* box = new QGroupBox(QStringLiteral("Preview"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 8, 10, 8);
    boxLayout->setSpacing(4);
    auto* label = new QLabel;
    label->setFixedSize(kPreviewSize);
    label->setStyleSheet(QStringLiteral("background:#000;border:1px solid #888;"));
    boxLayout->addWidget(label, 0, Qt::AlignHCenter);
    auto previewState = std::make_shared<PreviewState>(
        PreviewState{label, values, std::move(preview), QDateTime::currentMSecsSinceEpoch()});

    // The form keeps its own values, so each edit is copied here, and before the repaint that
    // shows it.
    Form form = buildForm(schema, *values, [values, previewState](const std::string& key, const Json& value) {
        (*values)[key] = value;
        previewState->paint();
    }, box);
    layout->addWidget(form.widget, 1);
    area->setWidget(content);
    pageLayout->addWidget(area, 1);

    // buildForm reports nothing while filling its editors, so the first picture needs this call.
    previewState->paint();
    if (animate) {
        // A child of the page, so the ticking stops when the page is destroyed.
        auto* timer = new QTimer(page);
        QObject::connect(timer, &QTimer::timeout, label, [previewState] { previewState->paint(); });
        timer->start(66);
    }

    result = [values, typeName, nameOf = std::move(nameOf), accept = std::move(accept)](QString& error) {
        // Checked first, so `nameOf` only sees accepted values; a refusal gives an empty list,
        // with `error` as `accept` left it.
        if (accept && !accept(*values, error))
            return std::vector<NewInput>{};
        NewInput made;
        made.type = typeName;
        made.source.params = JsonValue(*values);
        made.title = nameOf ? nameOf(*values) : typeName;
        return std::vector<NewInput>{std::move(made)};
    };
    return page;
}

}  // namespace kvn::gen
