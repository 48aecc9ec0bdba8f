/*
 * Runs the dialogs that edit the input list's text filter and the category names, and closes an
 * input, asking first where needed. Each dialog lives on the stack, blocks in exec() and writes
 * through Store::patch only when confirmed or cleared, so dismissing it leaves the store as it
 * was. Closing takes its wording from closeQuestion, where an empty text means go ahead unasked.
 * The show can change while the question is open, so closeInput looks the key up again before
 * removing, and a static set shared by all calls keeps it to one question per input.
 */
#include "ui/main/input_list_commands.h"

#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/tally.h"
#include "model/option_tables.h"
#include "model/store.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <set>
#include <vector>

namespace kvn {

namespace {
// The row is a string_view, so its length is passed on instead of relying on a terminating zero.
// The index is not checked: callers must stay within the table.
QString tableText(OptionTable table, int index)
{
    const std::string_view row = table[size_t(index)];
    return QString::fromUtf8(row.data(), qsizetype(row.size()));
}
}  // namespace

void openInputSearch(Store& store)
{
    Window window(QStringLiteral("Input Search"), 340, 0, mainWindow(), false);
    auto* field = new QLineEdit(QString::fromStdString(store.state.ui.search), window.body);
    field->setPlaceholderText(QStringLiteral("Input name"));
    window.bodyLayout->addWidget(field);
    QPushButton* clear = window.addButton(QStringLiteral("Clear"), false, false);
    QPushButton* ok = window.addButton(QStringLiteral("OK"), true, false);
    // Shared by both buttons. The lambdas capture locals by reference, which holds because exec()
    // below does not return before the dialog is done.
    auto store_search = [&store, &window](const std::string& text) {
        store.patch([&](ProductionState& show) { show.ui.search = text; }, false);
        window.accept();
    };
    // An empty text switches the filter off, since the input list skips its title test then.
    QObject::connect(clear, &QPushButton::clicked, &window, [&] { store_search({}); });
    QObject::connect(ok, &QPushButton::clicked, &window,
                     [&] { store_search(field->text().trimmed().toStdString()); });
    // Return goes through the OK button, so the text is trimmed and stored on one path only.
    QObject::connect(field, &QLineEdit::returnPressed, ok, &QPushButton::click);
    window.exec();
}

void openCategoryNames(Store& store, int focus)
{
    Window window(QStringLiteral("Category Names"), 380, 0, mainWindow(), false);
    std::vector<QLineEdit*> fields;
    for (int i = 1; i <= 6; ++i) {
        auto* row = new QHBoxLayout;
        auto* swatch = new QLabel(window.body);
        swatch->setFixedSize(26, 20);
        swatch->setStyleSheet(QStringLiteral("background:%1;border:1px solid rgba(255,255,255,.25);")
                                  .arg(tableText(categoryColours, i)));
        const auto& names = store.state.categoryNames;
        // A show may hold fewer names than there are categories. With 3 stored names, indexes 1
        // and 2 come from the show and 3 to 6 from the default table.
        auto* field = new QLineEdit(i < int(names.size()) ? QString::fromStdString(names[size_t(i)])
                                                          : tableText(defaultCategoryNames, i),
                                    window.body);
        // Counted once while the row is built; the label does not follow later changes to the
        // show.
        int count = 0;
        for (const InputState& input : store.state.inputs)
            count += input.category == i ? 1 : 0;
        auto* countLabel = new QLabel(QStringLiteral("%1 input%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")),
                                      window.body);
        countLabel->setFixedWidth(70);
        countLabel->setStyleSheet(QStringLiteral("color:#8A939C;"));
        row->addWidget(swatch);
        row->addWidget(field, 1);
        row->addWidget(countLabel);
        window.bodyLayout->addLayout(row);
        fields.push_back(field);
    }
    auto* hint = new QLabel(QStringLiteral("Drag an Input thumbnail onto a colour to add it to that category. "
                                           "Grey always shows every Input."),
                            window.body);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#8A939C;font-size:10px;"));
    QFont small = hint->font();
    small.setPixelSize(10);
    // The wrapped text is measured at 330 pixels, in the same 10 pixel size the style sheet sets,
    // so that the label reserves room for all its lines.
    hint->setMinimumHeight(QFontMetrics(small).boundingRect(QRect(0, 0, 330, 0), Qt::TextWordWrap, hint->text()).height() + 6);
    window.bodyLayout->addWidget(hint);

    QPushButton* reset = window.addButton(QStringLiteral("Reset"), false, true);
    QPushButton* ok = window.addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = window.addButton(QStringLiteral("Cancel"), false, false);
    // Only fills the fields: the store keeps its names until OK, and Cancel still drops the reset.
    QObject::connect(reset, &QPushButton::clicked, &window, [&] {
        for (int i = 1; i <= 6; ++i)
            fields[size_t(i - 1)]->setText(tableText(defaultCategoryNames, i));
    });
    QObject::connect(ok, &QPushButton::clicked, &window, [&] {
        // Index 0 is the "All" entry, which has no field, so that names[i] belongs to category i
        // while its field sits at i - 1.
        std::vector<std::string> names{"All"};
        for (int i = 1; i <= 6; ++i) {
            const QString text = fields[size_t(i - 1)]->text().trimmed();
            // A field left blank or holding only spaces gets its default name back, so no category
            // is stored nameless.
            names.push_back(text.isEmpty() ? tableText(defaultCategoryNames, i).toStdString() : text.toStdString());
        }
        store.patch([&](ProductionState& show) { show.categoryNames = names; }, true);
        window.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    // Once shown: showing a dialog focuses its first field with everything selected.
    const bool chosen = focus >= 1 && focus <= 6;
    QLineEdit* focused = fields[size_t(chosen ? focus - 1 : 0)];
    // The zero timer fires inside exec()'s event loop, after the dialog's own focus handling,
    // which would otherwise override this choice.
    QTimer::singleShot(0, &window, [focused, chosen] {
        focused->setFocus();
        if (chosen)
            focused->selectAll();
        else
            focused->deselect();
    });
    window.exec();
}

namespace {

// "Output", "Overlay 2", "Output through Mix 1".
QString placeName(const Store& store, const AirPlace& place)
{
    // Overlays count from 0 and a negative number means the main output, so overlay 1 reads
    // "Overlay 2". The carrier is left out when its input no longer exists.
    QString name = place.overlay < 0 ? QStringLiteral("Output") : QStringLiteral("Overlay %1").arg(place.overlay + 1);
    if (!place.through.empty())
        if (const InputState* carrier = store.inputByKey(place.through))
            name += QStringLiteral(" through ") + QString::fromStdString(carrier->title);
    return name;
}

// The inputs whose question is open.
std::set<std::string>& asking()
{
    static std::set<std::string> keys;
    return keys;
}

}  // namespace

// Being on air always asks, whatever the settings say; the confirm option matters only off air.
// "Cam 1" on the output and the second overlay gives "Cam 1 is on air (Output, Overlay 2). Close
// Cam 1?".
QString closeQuestion(Engine& engine, const std::string& key)
{
    const Store& store = engine.store();
    const InputState* input = store.inputByKey(key);
    if (!input)
        return {};
    const QString title = QString::fromStdString(input->title);
    const std::vector<AirPlace> places = engine.tally().placesOnAir(key);
    if (places.empty())
        return store.settings.options.confirmInputClose ? QStringLiteral("Close %1?").arg(title) : QString();
    QStringList names;
    for (const AirPlace& place : places)
        names << placeName(store, place);
    QString text = QStringLiteral("%1 is on air (%2)").arg(title, names.join(QStringLiteral(", ")));
    if (input->source.call && input->source.call->connected) {
        // A guest's input takes the guest's name while the call lasts.
        const std::string& guest = input->source.call->guestName;
        // Naming the guest is skipped when the title already says it, but the warning about ending
        // the call stays. An empty guest name reads "with a guest".
        if (guest != input->title)
            text += QStringLiteral(" with %1").arg(guest.empty() ? QStringLiteral("a guest") : QString::fromStdString(guest));
        text += QStringLiteral(": closing it ends the call");
    }
    return text + QStringLiteral(". Close %1?").arg(title);
}

void closeInput(Engine& engine, const std::string& key)
{
    Store& store = engine.store();
    if (!store.inputByKey(key) || store.state.ui.locked || asking().count(key))
        return;
    const QString text = closeQuestion(engine, key);
    if (!text.isEmpty()) {
        Question question(text, QStringLiteral("Kavren"));
        // Declared after the question, so it is destroyed first and the connection can never reach
        // a dead question.
        QObject watch;  // the watch ends with the question
        QObject::connect(&store, &Store::changed, &watch, [&] {
            if (!store.inputByKey(key))
                question.withdraw();
        });
        // Marked only while ask() runs. Its nested event loop can deliver another close of the
        // same input, which the check at the top then drops.
        asking().insert(key);
        const bool yes = question.ask();
        asking().erase(key);
        if (!yes || !store.inputByKey(key))
            return;  // kept, or removed while the question was open
    }
    engine.inputList().removeInput(key);
}

}  // namespace kvn
