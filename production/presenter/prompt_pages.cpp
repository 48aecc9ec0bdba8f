// The Teleprompter settings tab and Add Input page on the generated
// sources' form.
#include "production/presenter/prompt_pages.h"

#include "model/beside_gui.h"
#include "model/store.h"
#include "production/presenter/prompt_draw.h"
#include "production/presenter/prompt_layout.h"
#include "production/presenter/prompt_register.h"
#include "production/presenter/prompt_scroll.h"
#include "production/presenter/prompt_script.h"
#include "production/presenter/prompt_window.h"
#include "production/presenter/score_clocks.h"
#include "sources/generated/form_builder.h"
#include "sources/generated/gen_pages.h"
#include "ui/windows/message_boxes.h"

#include <nlohmann/json.hpp>

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace kvn::presenter {

namespace {

// Builds the two forms for editing a teleprompter and the animated preview. The settings tab works
// on an existing input: its header reads the record from the store, refreshes on the store's
// change signal and loads a script through a prompter function. The Add Input page has no input
// yet, so its form, editor, file loading, preview timer and result callback share one JSON object.
// That object becomes the new input's parameters when the result callback runs.
const QString kScriptFilter = QStringLiteral("Scripts (*.txt *.md *.markdown);;All Files (*)");
constexpr QSize kPreviewSize(384, 216);

QString statusText(const PrompterParams& params)
{
    if (!params.file.empty())
        return QStringLiteral("Script: ") + QString::fromStdString(params.file);
    return QStringLiteral("Script: %1 characters").arg(QString::fromStdString(params.text).size());
}

// The file's name without its last extension goes into the title: "news.v2.txt" gives
// "Teleprompter - news.v2". Without a file, or with a value that is not a string, the plain title
// is used.
QString titleFor(const Json& values)
{
    const auto file = values.find("file");
    if (file != values.end() && file->is_string() && !file->get<std::string>().empty())
        return QStringLiteral("Teleprompter - ") +
               QFileInfo(QString::fromStdString(file->get<std::string>())).completeBaseName();
    return QStringLiteral("Teleprompter");
}

}  // namespace

// The schema is built once and shared by the tab and the page. Each key must be spelled like its
// PrompterParams member, because prompterPreview reads the same JSON object into that record. The
// defaults repeat the record's own, so a change to one belongs in both places.
const gen::Schema& prompterFields()
{
    using gen::field;
    static const gen::Schema schema = [] {
        const QString text = QStringLiteral("Text"), colours = QStringLiteral("Colours"),
                      line = QStringLiteral("Reading Line"), playback = QStringLiteral("Playback");
        gen::Schema made;
        made.emplace_back(gen::FieldKind::Font, "font", QStringLiteral("Font"), JsonValue(Json("Arial")), text);
        // The numbers are default, minimum, maximum, step and decimals. The limits match
        // kMinFontSize and kMaxFontSize, which the layout applies again to values that did not
        // come through the form.
        made.push_back(field("size", QStringLiteral("Size"), 72, 12, 400, 2, 0, QStringLiteral(" px"), text));
        made.push_back(field("bold", QStringLiteral("Bold"), true, text));
        made.push_back(field("uppercase", QStringLiteral("Upper case"), false, text));
        made.push_back(field("lineSpacing", QStringLiteral("Line spacing"), 1.35, 0.8, 4, 0.05, 2, QString(), text));
        made.push_back(field("align", QStringLiteral("Alignment"),
                             QStringList{QStringLiteral("Left"), QStringLiteral("Center")}, QStringLiteral("Left"),
                             text));
        made.push_back(field("margin", QStringLiteral("Side margins %"), 10, 0, 40, 1, 0, text));
        made.push_back(field("textColour", QStringLiteral("Text colour"), QStringLiteral("#FFFFFF"), colours));
        made.push_back(field("headingColour", QStringLiteral("Section headings"), QStringLiteral("#00B4FF"), colours));
        made.push_back(field("bgColour", QStringLiteral("Background"), QStringLiteral("#000000"), colours));
        made.push_back(field("bgOpacity", QStringLiteral("Background opacity"), 100, 0, 100, 1, 0, colours));
        made.push_back(field("marker", QStringLiteral("Reading line (arrow + band)"), true, line));
        made.push_back(field("markerPos", QStringLiteral("Position % from top"), 33, 5, 95, 1, 0, line));
        made.push_back(
            field("markerHeight", QStringLiteral("Band height"), 1.2, 0.2, 5, 0.1, 1, QStringLiteral(" lines"), line));
        made.push_back(field("markerColour", QStringLiteral("Marker colour"), QStringLiteral("#FFD800"), line));
        made.push_back(field("dimOutside", QStringLiteral("Dim text outside the band"), true, line));
        // The range includes negative speeds, which scroll back; the preview uses only the
        // magnitude.
        made.push_back(
            field("speed", QStringLiteral("Speed"), 60, -600, 600, 5, 0, QStringLiteral(" lines/min"), playback));
        made.push_back(field("countdown", QStringLiteral("Countdown"), 3, 0, 10, 1, 0, QStringLiteral(" s"), playback));
        made.push_back(field("endMarker", QStringLiteral("End marker"), true, playback));
        made.push_back(field("mirrorH", QStringLiteral("Mirror horizontally"), false, playback));
        made.push_back(field("mirrorV", QStringLiteral("Mirror vertically"), false, playback));
        return made;
    }();
    return schema;
}

void prompterTabHeader(Engine& engine, Prompters& prompters, const std::string& inputKey, QVBoxLayout* layout,
                       QWidget* page)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* open = new QPushButton(QStringLiteral("Open Teleprompter Window"));
    auto* load = new QPushButton(QStringLiteral("Load Script..."));
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("prompterTabStatus"));
    status->setStyleSheet(QStringLiteral("color:#555;"));
    row->addWidget(open);
    row->addWidget(load);
    row->addWidget(status, 1);
    layout->addLayout(row);
    // The label is rich text, so the angle brackets around the placeholder must be written as
    // entities to appear. The port is read once, when the header is built.
    auto* remote = new QLabel(QStringLiteral("Phone remote: http://&lt;this computer&gt;:%1/prompter   ·   Tablet "
                                             "prompter: /prompter/view")
                                  .arg(prompters.store().settings.web.port));
    remote->setTextFormat(Qt::RichText);
    remote->setStyleSheet(QStringLiteral("color:#555;"));
    layout->addWidget(remote);

    Store& store = prompters.store();
    // Looks the record up by key at each call instead of keeping it, so the label follows later
    // edits. If the key names no input, the defaults apply and it reads "Script: 0 characters".
    auto refresh = [&store, inputKey, status] { status->setText(statusText(prompterParamsFor(store, inputKey))); };
    refresh();
    // The label is the connection's context object, so Qt drops the connection when the label is
    // destroyed and refresh cannot run on a dead pointer.
    QObject::connect(&store, &Store::changed, status, refresh);
    QObject::connect(open, &QPushButton::clicked, page,
                     [&engine, &prompters, inputKey] { openPrompterController(engine, prompters, inputKey); });
    // The dialog starts at the file last loaded, and cancelling it gives an empty path and changes
    // nothing. The handler does not touch the record or the label itself: it hands the path to
    // PrompterLoad, and the label is refreshed by the store's signal.
    QObject::connect(load, &QPushButton::clicked, page, [&engine, &store, inputKey, load] {
        const QString path =
            QFileDialog::getOpenFileName(load->window(), QStringLiteral("Load Script"),
                                         QString::fromStdString(prompterParamsFor(store, inputKey).file), kScriptFilter);
        if (!path.isEmpty())
            runPrompterFunction(engine, "PrompterLoad", inputKey, path.toStdString());
    });
}

QWidget* prompterSettingsTab(Engine& engine, Prompters& prompters, const std::string& inputKey)
{
    return gen::settingsTab(prompters.store(), inputKey, prompterFields(),
                            [&engine, &prompters, inputKey](QVBoxLayout* layout, QWidget* page) {
                                prompterTabHeader(engine, prompters, inputKey, layout, page);
                            });
}

QImage prompterPreview(const Json& values, QSize size, double elapsedMs)
{
    PrompterParams params;
    from_json(values, params);
    const auto layout = prompterLayout(params, size);
    // Magnitude and floor together keep the preview moving forwards: -60 runs as 60, and 0 runs as
    // 20.
    const double speed = std::max(std::abs(params.speed), 20.0);
    // The two extra lines let the end scroll past before the restart, and the minimum of 4 gives a
    // very short script some travel. With a last position of 10 the period is 12, so at 60 lines a
    // minute 15 seconds gives position 3.
    const double period = std::max(layout->maxLine + 2.0, 4.0);
    const double pos = std::fmod(std::max(elapsedMs, 0.0) / 60000 * speed, period);
    // The prompter is drawn on a transparent picture of its own and laid over the checker
    // afterwards, so a background opacity below 100 can show the checker through.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // The block ends this painter before the picture is read by drawImage below.
        QPainter painter(&picture);
        drawPrompter(painter, size.width(), size.height(), params, *layout, pos, 0);
    }
    QImage shown(size, QImage::Format_ARGB32_Premultiplied);
    shown.fill(QColor(0x3A, 0x3D, 0x42));
    QPainter painter(&shown);
    // Odd rows start 8 pixels further right: row 0 fills x = 0, 16, 32 and row 1 fills 8, 24, 40.
    for (int y = 0; y < size.height(); y += 8)
        for (int x = (y / 8) % 2 * 8; x < size.width(); x += 16)
            painter.fillRect(x, y, 8, 8, QColor(0x2C, 0x2F, 0x33));
    painter.drawImage(0, 0, picture);
    return shown;
}

// The lambdas hold the values through a shared pointer, so the result callback and a load still
// running can use them after the page is gone. Widgets that may die earlier are held through
// QPointer where the code runs later.
QWidget* prompterInputPage(InputPageMaker& result)
{
    // The schema has no field for the script, so its text is added by hand; without it the preview
    // would start empty and the result would be refused until something was typed.
    auto values = std::make_shared<Json>(gen::defaultParams(prompterFields()));
    (*values)["text"] = defaultScript();
    const double start = nowMs();

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(gen::hintLabel(QStringLiteral(
        "Teleprompter: the script scrolls smoothly past a reading line. Lines starting with # are sections. Drive "
        "it from the Teleprompter window, shortcuts, the API or the /prompter web remote; show it fullscreen on a "
        "prompter monitor.")));
    QScrollArea* area = gen::lightScrollArea();
    QWidget* content = nullptr;
    QVBoxLayout* layout = gen::lightContent(content);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* scriptBox = new QGroupBox(QStringLiteral("Script"));
    auto* scriptLayout = new QVBoxLayout(scriptBox);
    scriptLayout->setContentsMargins(10, 8, 10, 8);
    scriptLayout->setSpacing(6);
    // Starts with the same text as the shared values. The change handler is connected only further
    // down, so this first text does not pass through it.
    auto* editor = new QPlainTextEdit(QString::fromStdString(defaultScript()));
    editor->setObjectName(QStringLiteral("prompterPageScript"));
    editor->setMinimumHeight(190);
    scriptLayout->addWidget(editor, 1);
    auto* loadRow = new QHBoxLayout;
    loadRow->setSpacing(6);
    auto* load = new QPushButton(QStringLiteral("Load .txt / .md..."));
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("prompterPageStatus"));
    status->setStyleSheet(QStringLiteral("color:#555;"));
    loadRow->addWidget(load);
    loadRow->addWidget(status, 1);
    scriptLayout->addLayout(loadRow);
    row->addWidget(scriptBox, 1);
    auto* previewBox = new QGroupBox(QStringLiteral("Preview"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(10, 8, 10, 8);
    auto* preview = new QLabel;
    preview->setObjectName(QStringLiteral("prompterPagePreview"));
    preview->setFixedSize(kPreviewSize);
    preview->setStyleSheet(QStringLiteral("background:#000;border:1px solid #888;"));
    previewLayout->addWidget(preview);
    row->addWidget(previewBox, 0, Qt::AlignTop);
    layout->addLayout(row);

    // redraw is copied into several callbacks, and the guard turns it into a no-op once the label
    // is destroyed.
    QPointer<QLabel> shown(preview);
    auto redraw = [values, start, shown] {
        if (shown)
            shown->setPixmap(QPixmap::fromImage(prompterPreview(*values, kPreviewSize, nowMs() - start)));
    };
    gen::Form form = gen::buildForm(
        prompterFields(), *values,
        [values, redraw](const std::string& key, const Json& value) {
            (*values)[key] = value;
            redraw();
        },
        nullptr);
    layout->addWidget(form.widget, 1);
    area->setWidget(content);
    pageLayout->addWidget(area, 1);

    QObject::connect(editor, &QPlainTextEdit::textChanged, page, [values, editor, redraw] {
        (*values)["text"] = editor->toPlainText().toStdString();
        redraw();
    });
    QObject::connect(load, &QPushButton::clicked, page, [values, editor, status, load] {
        const QString path =
            QFileDialog::getOpenFileName(load->window(), QStringLiteral("Load Script"), QString(), kScriptFilter);
        if (path.isEmpty())
            return;
        // Read beside the GUI thread; the page takes it back if it is still open.
        load->setEnabled(false);
        besideGui([values, path, guard = QPointer<QPlainTextEdit>(editor), status = QPointer<QLabel>(status),
                   button = QPointer<QPushButton>(load)]() -> GuiStep {
            auto text = std::make_shared<QString>();
            std::string error;
            const bool read = loadScript(path.toStdString(), *text, &error);
            // Widgets are touched only in this returned step. The work before it just reads the
            // file into text and error, which the step carries along.
            return [values, path, guard, status, button, text, read, error] {
                // Comes before the early returns, so a failed read also gives the button back.
                if (button)
                    button->setEnabled(true);
                if (!guard)
                    return;
                if (!read) {
                    showWarning(QString::fromStdString(error), QStringLiteral("Kavren"));
                    return;
                }
                // Setting the text fires textChanged, whose handler stores the script in the
                // shared values and redraws; only the file name is left to record here. After a
                // failed read the editor keeps what it had.
                guard->setPlainText(*text);
                (*values)["file"] = path.toStdString();
                if (status)
                    status->setText(QFileInfo(path).fileName());
            };
        });
    });
    // Twenty redraws a second. The timer is a child of the page and ends with it.
    auto* timer = new QTimer(page);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, page, redraw);
    timer->start();
    redraw();

    // Reads the shared values when called, so it sees the latest edits. A missing, non-string or
    // empty text sets the error and returns no input; a script of spaces alone is accepted.
    result = [values](QString& error) -> std::vector<NewInput> {
        const auto text = values->find("text");
        if (text == values->end() || !text->is_string() || text->get<std::string>().empty()) {
            error = QStringLiteral("Please enter or load a script.");
            return {};
        }
        NewInput made;
        made.type = std::string(kTeleprompterType);
        made.source.params = JsonValue(*values);
        made.title = titleFor(*values).toStdString();
        return {made};
    };
    return page;
}

}  // namespace kvn::presenter
