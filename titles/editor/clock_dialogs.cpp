// The clock menu, the Clock Options and Countdown Settings dialogs, and the
// time entry of the Title Editor.
#include "titles/editor/clock_dialogs.h"

#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/draw_ctx.h"
#include "titles/editor/title_editor.h"
#include "titles/editor/title_fields.h"
#include "titles/field_text.h"
#include "titles/option_tables.h"
#include "titles/text_style.h"
#include "titles/title_services.h"
#include "titles/tool_widgets.h"
#include "ui/kit/buttons.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kvn {
namespace {

const char* const kMonoStyle = "font-family: Menlo, Consolas, monospace;";
const char* const kTokenHint = "yyyy yy MMMM MMM MM M dddd ddd dd d HH H hh h mm m ss s tt fff";
// The chosen entry is stored as its text and looked up again by text when the dialog opens, so
// rewording an entry stops saved titles with the old wording from being matched.
const char* const kAtZeroModes[] = {"Stop at Zero", "Blink", "Count Negative", "Count Negative + Blink"};
// The first entry has to equal the starting format in clockOptionsDialog's Options: the combo
// shows its first item, and no signal brings the two together before the user picks something.
const char* const kTargetFormats[] = {"HH:mm:ss", "mm:ss", "HH:mm", "ss"};

// The leading decimal number of `part` (white space before it allowed).
std::optional<double> leadingNumber(const QString& part)
{
    // Scans digits and at most one dot, then stops, so trailing text is dropped: "12abc" gives 12
    // and "1.5.2" gives 1.5. A sign ends the scan at once, so "-5" has no number and negative
    // times can't be entered.
    const QString s = part.trimmed();
    int end = 0;
    bool dot = false, digit = false;
    while (end < s.size() && (s[end].isDigit() || (s[end] == QLatin1Char('.') && !dot))) {
        dot = dot || s[end] == QLatin1Char('.');
        digit = digit || s[end].isDigit();
        ++end;
    }
    // Covers an empty part, a lone "." and text that doesn't start with a number. parseHms turns
    // this into zero for the whole entry.
    if (!digit)
        return std::nullopt;
    return s.left(end).toDouble();
}

// A width of 0 or less leaves the size to the layout.
QLabel* label(const QString& text, int width, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    if (width > 0)
        l->setFixedWidth(width);
    return l;
}

QComboBox* combo(const QStringList& items, int width, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->addItems(items);
    c->setFixedWidth(width);
    return c;
}

}  // namespace

// Reads the parts from left to right in base 60 and returns milliseconds. "1:02:03" runs 1, 62,
// 3723 and gives 3723000; "1:30" is 90 seconds and a bare "45" is 45 seconds. Parts may exceed 59,
// so "90:00" is 5400 seconds.
double parseHms(const QString& text)
{
    if (text.isEmpty())
        return 0;
    double total = 0;
    for (const QString& part : text.split(QLatin1Char(':'))) {
        const std::optional<double> n = leadingNumber(part);
        // One unreadable part voids the whole entry, as in "1::30", instead of shifting the other
        // parts to a wrong unit. The result can't be told from a real zero, which the Countdown
        // Settings treat as "not used" for the stop time.
        if (!n)
            return 0;
        total = total * 60 + *n;
    }
    return total * 1000;
}

QString hmsText(double ms) { return QString::fromStdString(titles::formatDuration(ms, "HH:mm:ss")); }

// Milliseconds from now to the next time the clock reads stopMs, counted from midnight. For
// 15:00:00 (54000000) it gives 3600000 at 14:00 and, where no clock change falls between, 82800000
// at 16:00. stopMs must not be negative, or the parts below make an invalid QTime.
double msUntilTimeOfDay(const QDateTime& now, double stopMs)
{
    const auto seconds = static_cast<long long>(std::floor(stopMs / 1000));
    // Hours past 23 move the target to a later date: 25:00:00 is 90000 seconds, hence one day and
    // 01:00:00, which means tomorrow at one.
    const int days = int(seconds / 86400);
    const QTime time(int(seconds % 86400 / 3600), int(seconds % 3600 / 60), int(seconds % 60));
    QDateTime target(now.date().addDays(days), time, now.timeZone());
    // A time that is already past, or exactly now, means the next day, so the result stays above
    // zero. This can occur only with days at 0, since a later date lies ahead of now.
    if (target <= now)
        target = QDateTime(now.date().addDays(days + 1), time, now.timeZone());
    return double(now.msecsTo(target));
}

std::vector<std::pair<QString, QString>> clockMenuRows()
{
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& [label, placeholder] : titles::timeFormatPresets())
        rows.emplace_back(QString::fromStdString(label), QString::fromStdString(placeholder));
    return rows;
}

// The rows for the Clock / Date page, with the bare format as second value. The page puts "{0:"
// and "}" back, so the same text can also go into the Custom Format entry.
std::vector<std::pair<QString, QString>> clockOptionRows()
{
    std::vector<std::pair<QString, QString>> rows;
    // A "|" marks a countdown to a time, which has a page of its own, so those presets are left
    // out. The rest lose three characters in front and one at the end: "{0:HH:mm}" has 9, and
    // substr(3, 5) leaves "HH:mm". A preset shorter than three characters would make substr throw.
    auto add = [&rows](const std::string& label, const std::string& placeholder) {
        if (placeholder.find('|') == std::string::npos)
            rows.emplace_back(QString::fromStdString(label),
                              QString::fromStdString(placeholder.substr(3, placeholder.size() - 4)));
    };
    for (const auto& [label, placeholder] : titles::timeFormatPresets())
        add(label, placeholder);
    for (const auto& [label, placeholder] : titles::dateTimePresets)
        add(label, placeholder);
    return rows;
}

// ---- The time entry

HmsEdit::HmsEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setFixedWidth(90);
    setStyleSheet(QString::fromLatin1(kMonoStyle));
}

HmsEdit::~HmsEdit() = default;

void HmsEdit::keyPressEvent(QKeyEvent* event)
{
    // The arrow keys step by one second and are not passed on to QLineEdit.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepHms(this, event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void HmsEdit::focusOutEvent(QFocusEvent* event)
{
    // Rewrites what was typed in the common form on leaving the entry, so the user sees how it was
    // understood: "90" becomes one minute thirty, unreadable text becomes zero. Code that reads
    // the entry earlier still has to use parseHms.
    setText(hmsText(parseHms(text())));
    QLineEdit::focusOutEvent(event);
}

void stepHms(QLineEdit* edit, int seconds)
{
    // Steps from the text as typed, which may not be normalised yet; unreadable text counts as
    // zero. The clamp keeps a step down at zero from going negative, which parseHms could not read
    // back.
    edit->setText(hmsText(std::max(0.0, parseHms(edit->text()) + seconds * 1000.0)));
}

// Wraps the entry and its two arrows in one row. The row becomes the parent of `edit` but has none
// itself, so the caller must place it in a layout or give it a parent. The item order is entry,
// arrows, stretch, and thresholdRow in countdownSettings inserts by these positions.
QWidget* withStepArrows(QLineEdit* edit)
{
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    edit->setParent(row);
    box->addWidget(edit);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    for (const auto& [caption, step] : {std::pair{"\u25B2", 1}, std::pair{"\u25BC", -1}}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), row);
        b->setFixedSize(16, 11);
        b->setStyleSheet(QStringLiteral("padding:0;font-size:7px;min-height:0;"));
        // Clicking an arrow leaves the focus where it is, so stepping doesn't trigger the entry's
        // focus-out rewrite.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, edit, [edit, step = step] { stepHms(edit, step); });
        arrows->addWidget(b);
    }
    box->addLayout(arrows);
    box->addStretch(1);
    return row;
}

// ---- The clock menu and Clock Options

void showClockMenu(TitleEditor& editor, QWidget* anchor)
{
    QMenu menu(&editor);
    for (const auto& [label, placeholder] : clockMenuRows()) {
        QAction* a = menu.addAction(label + QStringLiteral("  ") + placeholder);
        // The placeholder is copied into the handler because the rows are a temporary that is gone
        // once the loop ends, before the menu is shown.
        QObject::connect(a, &QAction::triggered, &editor, [&editor, text = placeholder] { editor.insertText(text); });
    }
    menu.addSeparator();
    QAction* more = menu.addAction(QStringLiteral("More Options"));
    QFont bold = more->font();
    bold.setWeight(QFont::Bold);
    more->setFont(bold);
    // The options dialog runs its own event loop, in which the editor could be destroyed. The
    // guard then reads null and the text is dropped.
    QPointer<TitleEditor> guard(&editor);
    QObject::connect(more, &QAction::triggered, &editor, [guard] {
        const std::optional<QString> text = clockOptionsDialog(guard);
        if (text && guard)
            guard->insertText(*text);
    });
    menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

std::optional<QString> clockOptionsDialog(QWidget* parent)
{
    // The one state behind both pages: widgets start from it, handlers write to it and refresh
    // shows it. result() gives "{0:HH:mm:ss}" in mode 0 and "{0:3:00 PM|HH:mm:ss}" in mode 1. Both
    // pages keep their values when the mode is switched.
    struct Options {
        int mode = 0;
        QString custom = QStringLiteral("HH:mm:ss");
        QString target = QStringLiteral("3:00 PM");
        QString format = QStringLiteral("HH:mm:ss");
        QString result() const
        {
            return mode == 0 ? QStringLiteral("{0:") + custom + QLatin1Char('}')
                             : QStringLiteral("{0:") + target + QLatin1Char('|') + format + QLatin1Char('}');
        }
    } o;
    // Taken when the dialog is accepted: closing moves the focus, and a list
    // gaining it makes its first row current, which would pick that format.
    std::optional<QString> chosen;
    Window dialog(QStringLiteral("Clock Options"), 460, 0, parent, false);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(2);
    auto* clockMode = new Btn(QStringLiteral("Clock / Date"), {}, dialog.body);
    auto* countdownMode = new Btn(QStringLiteral("Countdown to Time"), {}, dialog.body);
    modes->addWidget(clockMode);
    modes->addWidget(countdownMode);
    modes->addStretch(1);
    dialog.bodyLayout->addLayout(modes);
    auto* stack = new QStackedWidget(dialog.body);

    auto* page0 = new QWidget(stack);
    auto* box0 = new QVBoxLayout(page0);
    box0->setContentsMargins(0, 6, 0, 0);
    box0->setSpacing(6);
    auto* list = new QListWidget(page0);
    list->setFixedHeight(150);
    for (const auto& [text, format] : clockOptionRows()) {
        auto* item = new QListWidgetItem(text + QStringLiteral("   {0:") + format + QLatin1Char('}'), list);
        item->setData(Qt::UserRole, format);
    }
    box0->addWidget(list);
    auto* customRow = new QHBoxLayout;
    customRow->addWidget(label(QStringLiteral("Custom Format"), 90, page0));
    auto* custom = new QLineEdit(o.custom, page0);
    custom->setFixedWidth(200);
    customRow->addWidget(custom);
    customRow->addStretch(1);
    box0->addLayout(customRow);
    auto* hint = new QLabel(QString::fromLatin1(kTokenHint), page0);
    hint->setStyleSheet(QStringLiteral("color:#8A939C;font-size:10px;"));
    box0->addWidget(hint);
    stack->addWidget(page0);

    auto* page1 = new QWidget(stack);
    auto* grid = new QGridLayout(page1);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->addWidget(label(QStringLiteral("Time"), 90, page1), 0, 0);
    auto* target = new QLineEdit(o.target, page1);
    target->setPlaceholderText(QStringLiteral("3:00 PM"));
    target->setFixedWidth(120);
    grid->addWidget(target, 0, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Format"), 90, page1), 1, 0);
    QStringList formats;
    for (const char* f : kTargetFormats)
        formats << QString::fromLatin1(f);
    auto* format = combo(formats, 110, page1);
    grid->addWidget(format, 1, 1, Qt::AlignLeft);
    grid->setRowStretch(2, 1);
    stack->addWidget(page1);
    dialog.bodyLayout->addWidget(stack);

    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(label(QStringLiteral("Preview"), 90, dialog.body));
    auto* preview = new QLabel(dialog.body);
    preview->setObjectName(QStringLiteral("clockPreview"));
    QFont bold = preview->font();
    bold.setWeight(QFont::Bold);
    preview->setFont(bold);
    previewRow->addWidget(preview);
    auto* raw = new QLabel(dialog.body);
    raw->setObjectName(QStringLiteral("clockRaw"));
    raw->setStyleSheet(QStringLiteral("color:#8A939C;"));
    previewRow->addWidget(raw);
    previewRow->addStretch(1);
    dialog.bodyLayout->addLayout(previewRow);

    // Carries `o` to the buttons, the page and the preview, so handlers change `o` first and then
    // call this. It leaves the entries alone, which lets the timer call it while the user is
    // typing.
    auto refresh = [&] {
        clockMode->setOn(o.mode == 0);
        countdownMode->setOn(o.mode == 1);
        stack->setCurrentIndex(o.mode);
        const QString text = o.result();
        preview->setText(QString::fromStdString(titles::expandDateTokens(text.toStdString(), QDateTime::currentDateTime())));
        raw->setText(text);
    };
    QObject::connect(clockMode, &QPushButton::clicked, &dialog, [&] { o.mode = 0; refresh(); });
    QObject::connect(countdownMode, &QPushButton::clicked, &dialog, [&] { o.mode = 1; refresh(); });
    QObject::connect(list, &QListWidget::currentItemChanged, &dialog, [&](QListWidgetItem* item) {
        // The signal comes with null when the list loses its current item; the format then stays
        // as it was.
        if (!item)
            return;
        o.custom = item->data(Qt::UserRole).toString();
        const QSignalBlocker block(custom);
        custom->setText(o.custom);
        refresh();
    });
    // Takes the format from the clicked item itself, then fixes the result before accept(), as the
    // Insert button does.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&](QListWidgetItem* item) {
        o.custom = item->data(Qt::UserRole).toString();
        chosen = o.result();
        dialog.accept();
    });
    QObject::connect(custom, &QLineEdit::textEdited, &dialog, [&](const QString& t) { o.custom = t; refresh(); });
    QObject::connect(target, &QLineEdit::textEdited, &dialog, [&](const QString& t) { o.target = t; refresh(); });
    QObject::connect(format, &QComboBox::currentTextChanged, &dialog, [&](const QString& t) { o.format = t; refresh(); });
    QPushButton* insert = dialog.addButton(QStringLiteral("Insert"), true, false);
    QObject::connect(insert, &QPushButton::clicked, &dialog, [&] {
        chosen = o.result();
        dialog.accept();
    });
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Keeps the preview running with the clock while nothing is edited.
    QTimer timer;
    timer.setInterval(500);
    QObject::connect(&timer, &QTimer::timeout, &dialog, refresh);
    timer.start();
    refresh();
    // Cancel and closing the window end here, so the caller can tell "no choice" from a text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return chosen;
}

// ---- Countdown Settings

void countdownSettings(QWidget* parent, Store& store, const std::string& key)
{
    const InputState* input = store.inputByKey(key);
    // Does nothing for an unknown key or an input that has no title state.
    if (!input || !input->gt)
        return;
    // A copy, because the store can change while the dialog is open. `input` is not used after
    // this; later reads look the key up again.
    const TitleCountdown k = input->gt->countdown;
    Window dialog(QStringLiteral("Countdown Settings"), 360, 0, parent, false);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 110);
    QWidget* body = dialog.body;
    // An empty text leaves the first column free, so the check boxes line up with the other
    // controls.
    auto row = [&](int r, const QString& text, QWidget* control) {
        if (!text.isEmpty())
            grid->addWidget(new QLabel(text, body), r, 0);
        grid->addWidget(control, r, 1, Qt::AlignLeft);
    };
    // A title without a duration starts with five minutes (300000 ms).
    auto* duration = new HmsEdit(hmsText(k.duration > 0 ? k.duration : 300000));
    duration->setObjectName(QStringLiteral("cdDuration"));
    row(0, QStringLiteral("Duration"), withStepArrows(duration));
    auto* stop = new HmsEdit(k.stopTime.empty() ? QStringLiteral("00:00:00") : QString::fromStdString(k.stopTime));
    stop->setObjectName(QStringLiteral("cdStop"));
    row(1, QStringLiteral("Stop Time"), withStepArrows(stop));
    QStringList formats;
    for (const std::string& f : titles::clockFormats)
        formats << QString::fromStdString(f);
    auto* format = combo(formats, 110, body);
    // The list isn't editable, so a stored format that it lacks selects nothing and the first
    // entry stays. OK then stores the entry shown.
    format->setCurrentText(k.format.empty() ? QStringLiteral("HH:mm:ss") : QString::fromStdString(k.format));
    row(2, QStringLiteral("Display Format"), format);
    auto* reverse = new QCheckBox(QStringLiteral("Reverse"), body);
    reverse->setChecked(k.reverse);
    row(3, {}, reverse);
    auto* zero = new QCheckBox(QStringLiteral("Display 00:00:00 when Stopped"), body);
    zero->setChecked(k.displayZeroWhenStopped);
    row(4, {}, zero);
    // Thresholds are kept in seconds but the entry works in milliseconds: 30 is shown from 30000,
    // and OK divides by 1000 again. The swatch goes out by reference because the OK handler reads
    // its colour later.
    auto thresholdRow = [&](int r, const QString& text, double seconds, const std::string& colour,
                            titles::Swatch*& swatch) {
        auto* edit = new HmsEdit(hmsText(seconds * 1000));
        QWidget* line = withStepArrows(edit);
        auto* box = static_cast<QHBoxLayout*>(line->layout());
        swatch = new titles::Swatch(line, 26, 18);
        swatch->setColor(titles::parseColour(colour, Qt::black));
        // Positions 0 and 1 hold the entry and the arrows, so the gap and the swatch land before
        // the stretch and stay next to them. The cast above likewise relies on withStepArrows
        // using a QHBoxLayout.
        box->insertSpacing(2, 8);
        box->insertWidget(3, swatch);
        row(r, text, line);
        return edit;
    };
    titles::Swatch* warnSwatch = nullptr;
    titles::Swatch* blinkSwatch = nullptr;
    HmsEdit* warn = thresholdRow(5, QStringLiteral("Warning at"), k.warnSeconds, k.warnColour, warnSwatch);
    HmsEdit* blink = thresholdRow(6, QStringLiteral("Blink at"), k.blinkSeconds, k.blinkColour, blinkSwatch);
    QStringList modes;
    for (const char* m : kAtZeroModes)
        modes << QString::fromLatin1(m);
    auto* atZero = combo(modes, 170, body);
    atZero->setCurrentText(QString::fromStdString(k.atZero));
    row(7, QStringLiteral("At Zero"), atZero);
    auto* now = new QLabel(body);
    now->setObjectName(QStringLiteral("cdCurrent"));
    now->setFixedWidth(90);
    now->setStyleSheet(QStringLiteral("background:#E6E6E6;color:#555555;border:1px solid #7A7A7A;padding:1px 3px;"
                                      "font-family: Menlo, Consolas, monospace;"));
    row(8, QStringLiteral("Current Time"), now);
    dialog.bodyLayout->addLayout(grid);
    auto* note = new QLabel(
        QStringLiteral("The countdown is displayed in the first text field of the title. Stop Time counts down to a "
                       "time of day (00:00:00 = not used). Warning and Blink: the time left at which the text takes "
                       "that colour, the second one also blinking (00:00:00 = not used)."),
        body);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#8A939C;font-size:10px;"));
    dialog.bodyLayout->addWidget(note);

    // Looks the input up on each tick, since it may be removed or changed while the dialog is
    // open. Without it, the last text stays.
    auto showNow = [&store, key, now] {
        if (const InputState* in = store.inputByKey(key); in && in->gt)
            now->setText(QString::fromStdString(titles::clockText(in->gt->countdown, titles::clockMs())));
    };
    showNow();
    QTimer timer;
    timer.setInterval(200);
    QObject::connect(&timer, &QTimer::timeout, &dialog, showNow);
    timer.start();

    QPushButton* ok = dialog.addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        double ms = parseHms(duration->text());
        const double stopMs = parseHms(stop->text());
        // A stop time wins over the Duration entry: with 15:00:00 entered at 14:30, the duration
        // becomes 1800000. It is worked out at the moment OK is clicked, so time spent in the
        // dialog doesn't count.
        if (stopMs > 0)
            ms = msUntilTimeOfDay(QDateTime::currentDateTime(), stopMs);
        TitleCountdown set;
        set.duration = ms;
        // Empty stands for "not used", which the dialog shows as 00:00:00 when it opens again.
        set.stopTime = stopMs > 0 ? hmsText(stopMs).toStdString() : std::string();
        set.format = format->currentText().toStdString();
        set.reverse = reverse->isChecked();
        set.displayZeroWhenStopped = zero->isChecked();
        set.warnSeconds = parseHms(warn->text()) / 1000;
        set.blinkSeconds = parseHms(blink->text()) / 1000;
        set.warnColour = colourText(warnSwatch->color()).toStdString();
        set.blinkColour = colourText(blinkSwatch->color()).toStdString();
        set.atZero = atZero->currentText().toStdString();
        // Copies field by field instead of assigning `set` whole, because `set` holds just
        // defaults for `running` and `elapsed`. Assigning it would overwrite the state of a
        // countdown in progress. A new setting has to be added both above and here.
        updGt(store, key, [&set](TitleState& gt, InputState&) {
            TitleCountdown& c = gt.countdown;
            c.duration = set.duration;
            c.stopTime = set.stopTime;
            c.format = set.format;
            c.reverse = set.reverse;
            c.displayZeroWhenStopped = set.displayZeroWhenStopped;
            c.warnSeconds = set.warnSeconds;
            c.blinkSeconds = set.blinkSeconds;
            c.warnColour = set.warnColour;
            c.blinkColour = set.blinkColour;
            c.atZero = set.atZero;
            // A running countdown keeps the time it has already used under the new settings; one
            // that isn't running starts from the beginning.
            if (!c.running)
                c.elapsed = 0;
        });
        dialog.accept();
    });
    // The result isn't needed: the OK handler has already written the patch, and Cancel leaves the
    // store as it was.
    dialog.exec();
}

}  // namespace kvn
