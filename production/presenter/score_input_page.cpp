// The Scoreboard page of the Add Input dialog. It works on a record of its
// own; nothing reaches the store until the dialog takes the page's result.
#include "production/presenter/score_pages.h"

#include "production/presenter/score_model.h"
#include "production/presenter/score_source.h"
#include "production/presenter/score_team_editor.h"
#include "sources/generated/gen_pages.h"

#include <nlohmann/json.hpp>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>

namespace kvn::presenter {

namespace {

// The label and the rendered picture share this 16:9 size, so nothing is scaled. Both sides are
// multiples of 8, which gives the checkerboard 48 by 27 whole squares.
constexpr int kPreviewWidth = 384;
constexpr int kPreviewHeight = 216;

// The home names a new scoreboard starts with: any other name is the operator's.
bool isDefaultHomeName(const std::string& name)
{
    // Must keep up with the names defaultScoreParams hands out: a default missing here would count
    // as the operator's and follow along to the next sport. The comparison is exact, case
    // included.
    return name == "HOME" || name == "PLAYER ONE" || name == "TEAM BLUE";
}

// Draws a checkerboard first, so that the transparent parts of the scoreboard can be told from its
// dark ones. The sample scores go into a copy, not into the page's record.
QPixmap previewPicture(const ScoreParams& params)
{
    QPixmap pixmap(kPreviewWidth, kPreviewHeight);
    pixmap.fill(QColor(0x3A, 0x3D, 0x42));
    QPainter painter(&pixmap);
    for (int y = 0; y < kPreviewHeight; y += 8)
        for (int x = 0; x < kPreviewWidth; x += 8)
            if ((x / 8 + y / 8) % 2 == 0)
                painter.fillRect(x, y, 8, 8, QColor(0x2C, 0x2F, 0x33));
    painter.drawImage(0, 0, renderScoreboardImage(previewSample(params), kPreviewWidth, kPreviewHeight));
    return pixmap;
}

}  // namespace

// Fills in a plausible game so that the preview of a new scoreboard is not all zeros. A record in
// which either score is set comes back unchanged, and the caller's record is never touched.
ScoreParams previewSample(const ScoreParams& params)
{
    ScoreParams sample = params;
    if (sample.home.score != 0 || sample.away.score != 0)
        return sample;
    const SportPreset& preset = sportPreset(sample);
    // Home has won the first set 6-4 and leads 3-2 in the second; 2 points against 3 is 30-40 in
    // the current game.
    if (preset.tennis) {
        sample.home.sets = 1;
        sample.home.games = 3;
        sample.home.points = 2;
        sample.away.games = 2;
        sample.away.points = 3;
        sample.history = {{6, 4}};
        sample.possession = "Home";
    } else if (preset.volley) {
        // Home has taken the first set 25-21 and leads the second 18-16, so the sets, the history
        // and the running score agree.
        sample.home.score = 18;
        sample.away.score = 16;
        sample.home.sets = 1;
        sample.history = {{25, 21}};
        sample.possession = "Home";
    } else {
        const bool basketball = preset.id == "Basketball";
        sample.home.score = basketball ? 54 : 2;
        sample.away.score = basketball ? 49 : 1;
        if (preset.fouls) {
            sample.home.fouls = 3;
            // Five reaches the bonus count that rulesSummary names, while home stays below it with
            // 3.
            sample.away.fouls = 5;
        }
    }
    return sample;
}

// Builds rich text, one line for each rule the preset has, ended by a line break. The switches
// come from the preset and most numbers from params, so the text follows the record. The label is
// escaped because it is put between tags.
QString rulesSummary(const ScoreParams& params)
{
    const SportPreset& preset = sportPreset(params);
    QString text = QStringLiteral("<b>") + QString::fromStdString(preset.label).toHtmlEscaped() + "</b><br>";
    // A clock without a period length gets no line, as there would be no time to show.
    if (preset.clock && params.lengthMs > 0)
        text += QStringLiteral("%1 × %2, clock counts %3<br>")
                    .arg(params.periods)
                    .arg(clockText(params.lengthMs, true, false), params.countDown ? "down" : "up");
    if (preset.shot)
        text += QStringLiteral("24 s shot clock, possession arrow<br>");
    if (preset.fouls)
        text += QStringLiteral("Team fouls (bonus at 5)<br>");
    // Zero timeouts drops the line, even for a sport that has them.
    if (preset.timeouts && params.timeouts != 0)
        text += QStringLiteral("%1 timeouts per team<br>").arg(params.timeouts);
    if (preset.penalties)
        text += params.sport == "Handball" ? QStringLiteral("2-minute suspensions<br>") : QStringLiteral("Penalties<br>");
    if (preset.added)
        text += QStringLiteral("Added time<br>");
    if (preset.tennis)
        text += QStringLiteral("Best of %1 sets, 0-15-30-40-AD, tie-break at 6-6<br>").arg(params.bestOf);
    if (preset.volley)
        text += QStringLiteral("Best of %1 sets to %2 (deciding set %3), serve indicator<br>")
                    .arg(params.bestOf)
                    .arg(params.setPoints)
                    .arg(params.decidingSetPoints);
    // Esports is recognised by its sport name, not by a preset switch like the rules above.
    if (params.sport == "Esports")
        text += QStringLiteral("Best of %1 maps, round score<br>").arg(params.bestOf);
    return text;
}

QWidget* scoreboardInputPage(InputPageMaker& result)
{
    // Shared by the handlers and by the result function, so the record lives as long as any of
    // them, even if the page is deleted first. All edits go into this one object.
    auto current = std::make_shared<ScoreParams>(defaultScoreParams("Basketball"));
    // Set below; the team editors' handlers, made first, call the final one.
    auto refresh = std::make_shared<std::function<void()>>();

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(gen::hintLabel(QStringLiteral(
        "Scoreboard for live sport: choose a sport preset, the teams and a layout. Scores, clock and period are "
        "driven from the Scoreboard Controller, shortcuts, the API or the /scoreboard web page.")));
    auto* content = new QWidget;
    content->setProperty("light", true);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    pageLayout->addWidget(content, 1);

    auto* sports = new QListWidget;
    sports->setObjectName(QStringLiteral("scorePageSports"));
    sports->setFixedWidth(190);
    for (const SportPreset& preset : sportPresets()) {
        auto* item = new QListWidgetItem(QString::fromStdString(preset.label), sports);
        // The list shows the label, while the id travels as item data; the selection handler needs
        // the id to find the sport's defaults.
        item->setData(Qt::UserRole, QString::fromStdString(preset.id));
    }
    row->addWidget(sports);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* preview = new QLabel;
    preview->setObjectName(QStringLiteral("scorePagePreview"));
    preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    preview->setStyleSheet(QStringLiteral("border:1px solid #888;"));
    auto* summary = new QLabel;
    summary->setObjectName(QStringLiteral("scorePageRules"));
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::RichText);
    summary->setStyleSheet(QStringLiteral("color:#444;"));
    summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    top->addWidget(preview);
    top->addWidget(summary, 1);
    right->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* layouts = new QComboBox;
    layouts->setObjectName(QStringLiteral("scorePageLayout"));
    // The visible text is the layout's display name and the id is kept as item data, which is what
    // goes into the record. Filling happens before the handler is connected, so it does not write
    // to the record.
    for (const std::string& id : layoutNames())
        layouts->addItem(layoutName(id), QString::fromStdString(id));
    auto* animations = new QComboBox;
    for (const std::string& id : animationNames())
        animations->addItem(QString::fromStdString(id));
    auto* title = new QLineEdit;
    title->setPlaceholderText(QStringLiteral("Event / competition name (optional)"));
    grid->addWidget(new QLabel(QStringLiteral("Layout")), 0, 0);
    grid->addWidget(layouts, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Score change")), 0, 2);
    grid->addWidget(animations, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Title")), 1, 0);
    grid->addWidget(title, 1, 1, 1, 3);
    right->addLayout(grid);

    auto* teams = new QHBoxLayout;
    teams->setSpacing(10);
    std::function<void()> teamRefresh[2];
    // Home comes first and so stands on the left. Each editor gets a reader that returns a copy of
    // its team and a writer that applies a change to the record itself.
    for (const bool home : {true, false}) {
        TeamEditor editor = teamEditor(
            home ? QStringLiteral("Home") : QStringLiteral("Away"),
            [current, home] { return home ? current->home : current->away; },
            [current, refresh, home](const TeamChange& change) {
                // The change goes in before the refresh, which draws from the record. refresh is
                // still empty while the editors are being made, so no change may arrive until it
                // is set below.
                change(home ? current->home : current->away);
                (*refresh)();
            });
        teamRefresh[home ? 0 : 1] = editor.refresh;
        teams->addWidget(editor.box, 1);
    }
    right->addLayout(teams);
    right->addStretch();
    row->addLayout(right, 1);

    *refresh = [current, preview, summary] {
        // The function holds the widgets and the record but not refresh itself; holding it would
        // make the shared pointer keep itself alive.
        preview->setPixmap(previewPicture(*current));
        summary->setText(rulesSummary(*current));
    };
    QObject::connect(sports, &QListWidget::currentRowChanged, page,
                     [current, refresh, sports, homeRefresh = teamRefresh[0], awayRefresh = teamRefresh[1]](int row) {
                         // Qt reports -1 when no row is current, and there is no item to read
                         // then.
                         if (row < 0)
                             return;
                         const std::string id = sports->item(row)->data(Qt::UserRole).toString().toStdString();
                         ScoreParams next = defaultScoreParams(id);
                         // The new sport's defaults replace the whole record, so the choices that
                         // do not depend on the sport are carried over by hand. A further field of
                         // that kind has to be added here.
                         next.layout = current->layout;
                         next.anim = current->anim;
                         next.title = current->title;
                         // The home name decides for both teams: with "Lions" at home, both are
                         // kept; with "HOME", both take the new sport's defaults.
                         if (!isDefaultHomeName(current->home.name)) {
                             // The operator named the teams: they stay, their game starts afresh.
                             next.home = current->home;
                             next.away = current->away;
                             // Has to follow the two copies, because they bring the old scores
                             // along.
                             resetGame(next);
                             // Set after resetGame, so the new record starts at 0 whatever the
                             // reset left there.
                             next.clockRev = 0;
                         }
                         *current = next;
                         // The editors read the record, so they are refreshed only after it has
                         // been replaced; earlier they would show the previous teams.
                         homeRefresh();
                         awayRefresh();
                         (*refresh)();
                     });
    // Passing page as the context ends the connection when the page is destroyed.
    QObject::connect(layouts, QOverload<int>::of(&QComboBox::currentIndexChanged), page,
                     [current, refresh, layouts](int) {
                         current->layout = layouts->currentData().toString().toStdString();
                         (*refresh)();
                     });
    // No refresh here: the preview is a still picture and the rules text does not mention the
    // animation.
    QObject::connect(animations, &QComboBox::currentTextChanged, page,
                     [current](const QString& text) { current->anim = text.toStdString(); });
    QObject::connect(title, &QLineEdit::textChanged, page, [current, refresh](const QString& text) {
        current->title = text.toStdString();
        (*refresh)();
    });
    // Selected after the connections are made, since the handler this sets off fills the editors
    // and draws the first preview. The number is a position in sportPresets, so reordering the
    // presets changes the starting sport.
    sports->setCurrentRow(2);  // Basketball

    // Called later by the dialog, it reads the record as it stands then, so edits made after this
    // point are included. It gives exactly one input and leaves the QString argument alone, having
    // no refusal of its own.
    result = [current](QString&) -> std::vector<NewInput> {
        NewInput made;
        made.type = std::string(kScoreboardType);
        made.source.params = JsonValue(scoreParamsJson(*current));
        made.title = "Scoreboard - " + sportPreset(*current).label;
        return {made};
    };
    return page;
}

}  // namespace kvn::presenter
