// The meeting windows of one module over a fake session: the link rule of
// pasted text, the Setup window's form and checks, the eleven menu items
// and their submenus' check marks, the Manager's rebuilds and rows, the
// input tab's list frozen while open, the Add Input page's maker, and
// fitToScreen on a screen lower than the window.
#include "app/input_settings_tabs.h"
#include "meetings/common/meeting_module.h"
#include "meetings/common/windows/add_page.h"
#include "meetings/common/windows/input_tab.h"
#include "meetings/common/windows/link_text.h"
#include "meetings/common/windows/manager_window.h"
#include "meetings/common/windows/meeting_menus.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "model/input_params.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "roster_session.h"
#include "sources/input_menu_registry.h"
#include "support/own_registries.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::meeting {
namespace {

using kvn::meeting::test::RosterSession;

QString normalized(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("https://")) && !t.contains(QLatin1Char(' ')) ? t : QString();
}

// The texts and rules a module hands to the shared windows. The one part that depends on the
// parameter is the list of audio choices: a module that rates connections offers "Mixed" alone, so
// "Isolated" cannot be its default.
WindowTexts fakeTexts(StatusExtra extra)
{
    WindowTexts t;
    t.accent = QStringLiteral("#2F7FD8");
    t.setupTitle = QStringLiteral("Fake Setup");
    t.setupDialog = "fakeSetup";
    t.setupHeadingStyle = QStringLiteral("color:%1;");
    t.pageHeadingStyle = QStringLiteral("color:%1;");
    t.noModuleInput = QStringLiteral("Add a Fake input first.");
    t.noLink = QStringLiteral("Paste the meeting link.");
    t.noClipboardLink = QStringLiteral("No meeting link on the clipboard.");
    t.notALink = QStringLiteral("This is not a meeting link.");
    t.setupItem = QStringLiteral("Fake Setup\u2026");
    t.pageName = QStringLiteral("Fake");
    t.pageAfter = QStringLiteral("Telemost");
    t.tabTitle = QStringLiteral("Fake");
    t.group = QStringLiteral("Fake");
    t.newInputTitle = "Fake";
    t.audioChoices = extra == StatusExtra::ConnectionRating ? std::vector<std::string>{"Mixed"}
                                                   : std::vector<std::string>{"Isolated", "Mixed"};
    t.extractLink = [](const QString& text) { return linkInText(text, normalized); };
    // "POOR" is the one rating with a text here; the others give an empty string.
    t.quality = [](const std::string& r) { return r == "POOR" ? QStringLiteral("Poor") : QString(); };
    return t;
}

// Each test runs once for each kind of module. The module, its service and the windows are the
// real ones; the session is a fake and the registries belong to the test. Tests set the fake's
// roster and report through the service's own callbacks, so no network is involved.
class Windows : public ::testing::TestWithParam<StatusExtra> {
protected:
    void SetUp() override
    {
        // addInput numbers its inputs by the size of this list, so it has to start empty for the
        // first to be "k1" with number 1.
        store.state.inputs.clear();
        ModuleTable table;
        table.typeName = "Fake";
        table.prefix = "Fake";
        table.managerDialog = "fakeManager";
        table.managerName = QStringLiteral("Fake Manager");
        table.extra = GetParam();
        table.normalizeLink = normalized;
        // The extra text contains markup on purpose: the Manager test checks that it arrives
        // escaped in the status label.
        table.joinExtras = [](const QString&) { return JoinExtras{QStringLiteral("<b>Room</b>"), false, {}}; };
        // The service takes ownership of the session. The fixture keeps a plain pointer to it,
        // valid until the service is dropped.
        table.makeSession = [this](MeetingSession::Callbacks, QObject*) {
            auto made = std::make_unique<RosterSession>();
            session = made.get();
            return made;
        };
        module = std::make_unique<MeetingModule>(std::move(table), &store);
        service = module->ensureService();
        ui = std::make_unique<ModuleUi>(*module, fakeTexts(GetParam()));
        // The context must point at the test's menu and tab registries before registerUi runs,
        // since that call puts the entries into them.
        own.context.inputMenus = &menus;
        own.context.inputSettingsTabs = &tabs;
        registerUi(*ui, own.context);
    }
    void TearDown() override
    {
        // The windows go first, while the ui, the module and the service they refer to still
        // exist. The service is dropped after them.
        for (QWidget* top : QApplication::topLevelWidgets())
            delete top;
        module->dropService();
    }

    std::string addInput(const std::string& type = "Fake", const Json& params = Json::object())
    {
        InputState input;
        // Derived from the count, so keys stay unique as long as no test removes an input: with
        // two present, the next is "k3".
        input.key = "k" + std::to_string(store.state.inputs.size() + 1);
        input.number = static_cast<int>(store.state.inputs.size()) + 1;
        input.type = type;
        input.title = type;
        input.source.params = JsonValue(params);
        store.patch([&](ProductionState& show) { show.inputs.push_back(input); }, true);
        return input.key;
    }
    // Brings the service to "connected" without a real join. An input has to exist already,
    // because the link is saved into the inputs. The roster is set before onChanged, which makes
    // the service read it.
    void connect(std::vector<MeetingParticipant> people)
    {
        MeetingSetup setup = module->loadSetup({});
        setup.link = "https://meet.test/room";
        module->saveSetup(setup, true);
        session->people = std::move(people);
        service->onChanged();
        service->onState("connected", "");
    }
    // The titles of the items the card's menu shows for that input, in order.
    // The entries the input's card shows, those that cannot be chosen now
    // marked "(off)".
    std::vector<std::string> shownItems(const std::string& key)
    {
        std::vector<std::string> titles;
        const InputState* input = store.inputByKey(key);
        // An entry without an appliesTo rule belongs to every input. One that applies but is
        // disabled stays in the list with its mark, so a test can tell hidden from disabled.
        for (const InputMenuItem& item : menus.items())
            if (!item.appliesTo || item.appliesTo(*input))
                titles.push_back(item.title.toStdString() + (enabledFor(item, *input) ? "" : " (off)"));
        return titles;
    }
    // The first entry with that title, or an empty item if there is none. The title is read as
    // UTF-8 because some contain an ellipsis.
    InputMenuItem item(const char* title)
    {
        for (const InputMenuItem& entry : menus.items())
            if (entry.title == QString::fromUtf8(title))
                return entry;
        return {};
    }
    // "text" or "[x] text" per action of the submenu, separators as "-".
    std::vector<std::string> submenu(const char* title, const std::string& key)
    {
        // The menu and its actions end with this call, so the result holds copies of the texts. A
        // test that wants to trigger an action builds a menu of its own.
        QMenu menu;
        item(title).buildMenu(&menu, key);
        std::vector<std::string> out;
        for (QAction* action : menu.actions())
            out.push_back(action->isSeparator() ? "-"
                                                : (action->isChecked() ? "[x] " : "") + action->text().toStdString());
        return out;
    }

    // Members are destroyed from the last to the first: the ui goes before the module it refers
    // to, and the module before the store it was given.
    Store store;
    std::unique_ptr<MeetingModule> module;
    // Neither this nor session owns its object; the module holds the service. TearDown leaves both
    // pointers behind without using them again.
    Service* service = nullptr;
    RosterSession* session = nullptr;
    std::unique_ptr<ModuleUi> ui;
    kvn::test::OwnRegistries own;
    InputMenuRegistry menus;
    InputSettingsTabRegistry tabs;
};

// The rule is called through a recorder, so the test sees the result and also which pieces were
// offered and in what order. A word needs both a dot and a slash to be tried, which spares the
// rule the ordinary words of an invitation.
TEST(LinkInText, WordsWithADotAndASlashThenTheWholeText)
{
    std::vector<QString> tried;
    const auto normalize = [&](const QString& t) {
        tried.push_back(t);
        return normalized(t);
    };
    EXPECT_EQ(linkInText(QStringLiteral("Join us: https://meet.test/BarRoom see you"), normalize),
              QStringLiteral("https://meet.test/BarRoom"));
    EXPECT_EQ(tried, std::vector<QString>{QStringLiteral("https://meet.test/BarRoom")}) << "no word without . and /";

    tried.clear();
    // "a.b" has no slash and "c/d" no dot, so neither is offered. The whole text is tried as a
    // last resort and refused for its spaces.
    EXPECT_EQ(linkInText(QStringLiteral("hello a.b c/d"), normalize), QString());
    EXPECT_EQ(tried, std::vector<QString>{QStringLiteral("hello a.b c/d")}) << "only the whole text, last";
    tried.clear();
    EXPECT_EQ(linkInText(QStringLiteral("  https://x.test/a  "), normalize), QStringLiteral("https://x.test/a"));
    EXPECT_EQ(linkInText(QString(), normalize), QString());
}

// The body asks for 3000 px, more than the screen is expected to have. The window must be cut to
// the available height less 30 px above and below: with 800 px available, at most 740.
TEST(FitToScreen, ALowScreenShortensAndPlacesTheWindow)
{
    // Content that would like 3000 px and can do with 10.
    struct Tall : QWidget {
        // The large hint makes the window too tall, and the small minimum below lets the layout
        // shrink it. With a large minimum the layout would refuse the lower height.
        QSize sizeHint() const override { return {100, 3000}; }
        QSize minimumSizeHint() const override { return {100, 10}; }
    };
    Window window(QStringLiteral("Tall"), 400, 0, nullptr, false);
    window.bodyLayout->addWidget(new Tall);
    window.show();
    // Called on a window already shown, when its size and its screen are known.
    fitToScreen(&window);
    const QRect area = window.screen()->availableGeometry();
    EXPECT_LE(window.height(), area.height() - 60);
    // Guards the other direction: the window may not collapse to the 10 px its content could do
    // with.
    EXPECT_GT(window.height(), 100) << "as tall as the screen lets it";
    EXPECT_EQ(window.pos().y(), area.y() + 30);
    EXPECT_EQ(window.pos().x(), area.x() + (area.width() - window.width()) / 2);
}

// Entries carry no item data, so they are found by their text, with case counting. An unknown text
// leaves the selection alone.
TEST(Combos, SelectionByExactText)
{
    std::unique_ptr<QComboBox> combo(makeCombo({QStringLiteral("180P"), QStringLiteral("720P")}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("180P")) << "the first is current";
    EXPECT_FALSE(combo->itemData(0).isValid()) << "no item data";
    selectComboData(combo.get(), QStringLiteral("720P"));
    EXPECT_EQ(combo->currentIndex(), 1);
    // The second entry is current at this point, so a fall back to the first would be noticed.
    for (const char* other : {"720p", "999P", ""}) {
        selectComboData(combo.get(), QString::fromUtf8(other));
        EXPECT_EQ(combo->currentIndex(), 1) << other << " changes nothing";
    }
}

// The checks are called directly on a form assembled from the open window's widgets. This shows
// their order, link before inputs, and what the form makes of blank or unusable text.
TEST_P(Windows, SetupFormAndChecks)
{
    openSetup(*ui, {});
    ASSERT_TRUE(ui->setup);
    // The widgets have no names to search for, so they are taken in the order findChildren gives.
    // A field inserted before these in the window shifts the indexes below.
    QList<QLineEdit*> fields = ui->setup->findChildren<QLineEdit*>();
    QList<QComboBox*> combos = ui->setup->findChildren<QComboBox*>();
    ASSERT_GE(fields.size(), 2);
    SetupForm form;
    form.link = fields[0];
    form.name = fields[1];
    form.resolution = combos[0];
    form.videoSource = combos[1];
    form.audioSource = combos[2];
    form.kbps = ui->setup->findChildren<QSpinBox*>().front();
    form.direct = ui->setup->findChildren<QCheckBox*>()[0];
    form.blackCards = ui->setup->findChildren<QCheckBox*>()[1];
    // The error label is recognised by its colour, so a change of that colour in the window has to
    // be made here too.
    for (QLabel* label : ui->setup->findChildren<QLabel*>())
        if (label->styleSheet().contains(QLatin1String("#B3261E")))
            form.error = label;
    ASSERT_TRUE(form.error);
    EXPECT_EQ(readForm(*ui, form), MeetingSetup()) << "no input: the defaults";
    // The link is checked before the inputs: an empty or bad one is told as such.
    for (const char* text : {"", "hello"}) {
        form.link->setText(QString::fromLatin1(text));
        EXPECT_FALSE(checkSetup(*ui, form.error, readForm(*ui, form)));
        EXPECT_EQ(form.error->text(), QStringLiteral("Paste the meeting link.")) << text;
    }
    // With a usable link the first check passes and the second one speaks: there is still no input
    // to store the setup in.
    form.link->setText(QStringLiteral("https://meet.test/a"));
    EXPECT_FALSE(checkSetup(*ui, form.error, readForm(*ui, form)));
    EXPECT_EQ(form.error->text(), QStringLiteral("Add a Fake input first."));

    form.name->setText(QStringLiteral("   "));
    form.link->setText(QStringLiteral("hello"));
    // Now an input exists, so the refusal that follows can only be about the link.
    addInput();
    const MeetingSetup read = readForm(*ui, form);
    EXPECT_EQ(read.name, "Kavren") << "a blank name";
    EXPECT_EQ(read.link, "") << "text without a link";
    EXPECT_FALSE(checkSetup(*ui, form.error, read));
    EXPECT_EQ(form.error->text(), QStringLiteral("Paste the meeting link."));
    // Plain text keeps Qt from reading markup in a message.
    EXPECT_EQ(form.error->textFormat(), Qt::PlainText);

    // Opened again, from another input: the same window, as the user left it.
    openSetup(*ui, addInput());
    // The typed text was not replaced by the stored setup of the input it was opened from. The
    // pointers in form therefore still refer to live widgets.
    EXPECT_EQ(ui->setup->findChildren<QLineEdit*>()[0]->text(), QStringLiteral("hello"));

    // Save For Later stores in every module input and does not join.
    form.link->setText(QStringLiteral("Join: https://meet.test/a now"));
    QPushButton* later = nullptr;
    for (QPushButton* button : ui->setup->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Save For Later"))
            later = button;
    ASSERT_TRUE(later);
    later->click();
    // Two inputs exist by now, and both must hold the link alone, without the words "Join:" and
    // "now" around it.
    for (const std::string& key : module->moduleInputs())
        EXPECT_EQ(module->loadSetup(key).link, "https://meet.test/a");
    EXPECT_EQ(session->joins, 0);
    EXPECT_EQ(module->statusSnapshot().state, QStringLiteral("idle"));
}

// The combo starts on its first entry, and selecting a text it does not have changes nothing. So
// "999P" in the stored record shows as 180P.
TEST_P(Windows, AStoredResolutionOutOfTheListShowsTheFirst)
{
    MeetingSetup odd;
    odd.resolution = "999P";
    addInput("Fake", Json{{"meeting", writeSetup(odd)}});
    openSetup(*ui, {});
    EXPECT_EQ(ui->setup->findChildren<QComboBox*>()[0]->currentText(), QStringLiteral("180P"));
}

// The number and order of the entries stay the same through idle, connected, muted, reconnecting
// and failed; the marks alone change. Each step below changes the state and compares the whole
// list.
TEST_P(Windows, ElevenItemsInTheirPlacesWhateverTheState)
{
    const std::string key = addInput();
    // Its type begins with "Fake", so a rule that compared only the beginning of the type would
    // show it the menu.
    const std::string other = addInput("FakeToo");
    EXPECT_TRUE(shownItems(other).empty()) << "a type that only begins with the module's";
    // The meeting's state only enables or disables entries: none comes or
    // goes, so none moves under the operator's pointer.
    const auto menu = [](const char* connect, const char* disconnect, const char* mute, const char* unmute) {
        // The arguments are the four entries whose state varies; the other seven must be shown as
        // available each time.
        return std::vector<std::string>{"Fake Setup\u2026",    "Fake Manager",
                                        connect,               disconnect,
                                        "Meeting Settings",    "Participant Source",
                                        "Video Type",          "Participant Resolution",
                                        "Audio Source",        mute,
                                        unmute};
    };
    ASSERT_EQ(menus.items().size(), 11u);
    EXPECT_EQ(shownItems(key), menu("Connect", "Disconnect (off)", "Mute Self (off)", "Unmute Self (off)"));
    connect({{.id = "a", .name = "Ann"}});
    EXPECT_EQ(shownItems(key), menu("Connect (off)", "Disconnect", "Mute Self", "Unmute Self (off)"));
    module->setMuted(true);
    EXPECT_EQ(shownItems(key), menu("Connect (off)", "Disconnect", "Mute Self (off)", "Unmute Self"));
    // While reconnecting, Disconnect stays available, so the operator can end the retries, and
    // Connect does not.
    service->onState("closed", "gone");
    EXPECT_EQ(shownItems(key), menu("Connect (off)", "Disconnect", "Mute Self (off)", "Unmute Self (off)"))
        << "reconnecting: no mute item to choose";
    // After a failure nothing is retrying any more, so Connect becomes available again.
    service->fail(QStringLiteral("gone"));
    EXPECT_EQ(shownItems(key), menu("Connect", "Disconnect (off)", "Mute Self (off)", "Unmute Self (off)"));

    EXPECT_EQ(own.dialogs.find("fakeManager") != nullptr && own.dialogs.find("fakeSetup") != nullptr, true);
    ASSERT_EQ(own.pages.entries().size(), 1u);
    EXPECT_EQ(own.pages.entries()[0].after, QStringLiteral("Telemost"));
    EXPECT_TRUE(own.pages.entries()[0].inAddMenu);
    ASSERT_EQ(tabs.entries().size(), 1u);
    EXPECT_FALSE(tabs.entries()[0].appliesTo(*store.inputByKey(other)));
    ASSERT_EQ(own.windows.entries().size(), 1u);
    EXPECT_EQ(own.windows.entries()[0].title, QStringLiteral("Fake Manager"));
}

// Check marks come from the input's stored params, with the setup or a default where a param is
// missing. The menus are built anew for each look, so a change shows in the next one.
TEST_P(Windows, SubmenuCheckMarks)
{
    const std::string key = addInput("Fake", Json{{"participant", "Zed & Co"}});
    // Two people named Ann with different ids give one entry, because an input stores the name and
    // could not tell them apart. Zed & Co is not in the roster but stays listed, so the current
    // choice remains visible.
    connect({{.id = "a", .name = "Ann"}, {.id = "a2", .name = "Ann"}, {.id = "b", .name = "Bob"}});
    EXPECT_EQ(submenu("Participant Source", key),
              (std::vector<std::string>{"First Participant", "-", "Ann", "Bob", "[x] Zed && Co (not in the meeting)"}))
        << "one item per name; a left participant kept checked; & no mnemonic";
    EXPECT_EQ(submenu("Video Type", key),
              (std::vector<std::string>{"[x] Camera (Video)", "Screen Share", "Auto (Share while sharing, else Camera)"}));
    EXPECT_EQ(submenu("Participant Resolution", key),
              (std::vector<std::string>{"180P", "360P", "[x] 720P", "1080P"})) << "the setup's resolution";
    // The input's own param now comes before the setup's 720P.
    module->setParam(key, "resolution", "360P");
    EXPECT_EQ(submenu("Participant Resolution", key)[1], "[x] 360P");

    const std::vector<std::string> settings = submenu("Meeting Settings", key);
    EXPECT_EQ(settings, (std::vector<std::string>{"Your Name: Kavren\u2026", "Return Video Source", "Return Audio Source",
                                                  "Resolution of New Inputs", "-", "[x] Media Past a VPN",
                                                  "Black Screen When There Is No Picture"}));
    QMenu menu;
    item("Meeting Settings").buildMenu(&menu, key);
    // The separator counts as an action: name, two return sources, resolution, separator, and so
    // index 5 is the VPN entry.
    menu.actions()[5]->trigger();  // the VPN toggle, from the state shown
    EXPECT_FALSE(module->loadSetup(key).direct);
    EXPECT_EQ(submenu("Meeting Settings", key)[5], "Media Past a VPN");

    if (GetParam() == StatusExtra::ConnectionRating) {
        // No audio param is stored, and the single choice is checked. The other module starts with
        // "Isolated", the first of its two.
        EXPECT_EQ(submenu("Audio Source", key), (std::vector<std::string>{"[x] Mixed"}));
    } else {
        EXPECT_EQ(submenu("Audio Source", key), (std::vector<std::string>{"[x] Isolated", "Mixed"}));
        QMenu audio;
        item("Audio Source").buildMenu(&audio, key);
        audio.actions()[1]->trigger();
        EXPECT_EQ(inputParams(store, key)["audio"], "Mixed");
        EXPECT_EQ(submenu("Audio Source", key), (std::vector<std::string>{"Isolated", "[x] Mixed"}));
    }
    QMenu participants;
    item("Participant Source").buildMenu(&participants, key);
    participants.actions()[0]->trigger();
    // A missing param and an empty one both mean the first participant, so either form is
    // accepted.
    EXPECT_EQ(inputParams(store, key).contains("participant") ? inputParams(store, key)["participant"] : Json(""), "")
        << "First Participant clears it";
}

// Rows are rebuilt when the stamp of what they show has changed, not on each refresh. The first
// half checks what a row displays for each kind of module, the second whether the rows were
// rebuilt.
TEST_P(Windows, ManagerRebuildsOnlyWhenTheStampMoves)
{
    const std::string key = addInput();
    // Alice both speaks and has a poor rating, so one roster serves both kinds of module. The
    // other two share a name made of markup, which must appear as typed.
    connect({{.id = "a", .name = "Alice", .video = true, .talking = true, .network = "POOR"},
             {.id = "b", .name = "<img src=x>", .muted = true, .share = true},
             {.id = "b2", .name = "<img src=x>"}});
    QCoreApplication::processEvents();
    openManager(*ui);
    ASSERT_TRUE(ui->manager);
    auto* tree = ui->manager->findChild<QTreeWidget*>();
    // Rows go by participant id, unlike the source menu, which lists each name once.
    ASSERT_EQ(tree->topLevelItemCount(), 3) << "two of one name: two rows";
    const QTreeWidgetItem* alice = tree->topLevelItem(0);
    const QTreeWidgetItem* img = tree->topLevelItem(1);
    EXPECT_EQ(img->text(0), QStringLiteral("<img src=x>")) << "as typed";
    EXPECT_EQ((std::vector<QString>{img->text(1), img->text(2), img->text(3)}),
              (std::vector<QString>{"Off", "Muted", "Sharing"}));
    EXPECT_EQ(alice->text(5), QStringLiteral("1")) << "the first participant on input 1";
    // Column 4 depends on the module. A rating colours its own cell, while speaking colours the
    // whole row.
    if (GetParam() == StatusExtra::ConnectionRating) {
        EXPECT_EQ(alice->text(4), QStringLiteral("Poor"));
        EXPECT_EQ(alice->foreground(4).color(), QColor(QStringLiteral("#E0A030")));
        EXPECT_NE(alice->foreground(0).color(), QColor(QStringLiteral("#E0A030")));
    } else {
        EXPECT_EQ(alice->text(4), QStringLiteral("Speaking"));
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(alice->foreground(column).color(), QColor(QStringLiteral("#39C46A")));
        EXPECT_EQ(img->text(4), QString());
    }
    QLabel* status = nullptr;
    for (QLabel* label : ui->manager->findChildren<QLabel*>())
        if (label->styleSheet().contains(QLatin1String("#D8DADD")))
            status = label;
    ASSERT_TRUE(status);
    // The label receives markup, so text from the session has to be escaped first: <b>Room</b> is
    // shown as typed and not in bold.
    EXPECT_TRUE(status->text().contains(QStringLiteral("&lt;b&gt;Room&lt;/b&gt;"))) << status->text().toStdString();

    // A view built by hand around the window's tree. It starts with the current stamp, so the
    // first refresh finds nothing changed. The two buttons have no parent and are deleted at the
    // end.
    ManagerView view{.stamp = windowStamp(*ui), .status = status,
                     .connect = new QPushButton, .mute = new QPushButton, .tree = tree};
    // A row no rebuild would produce. While it remains, the tree was left alone: three
    // participants and the marker make 4.
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("marker")}));
    refreshManager(*ui, view);
    EXPECT_EQ(tree->topLevelItemCount(), 4) << "nothing moved: not rebuilt";
    session->people.pop_back();
    service->onChanged();
    refreshManager(*ui, view);
    // One of the three participants left and the marker is gone as well, so the tree was filled
    // anew.
    EXPECT_EQ(tree->topLevelItemCount(), 2) << "the roster moved";
    EXPECT_EQ(view.connect->text(), QStringLiteral("Leave Meeting"));
    delete view.connect;
    delete view.mute;
}

// Refilling an open list would move entries under the pointer. The refresh therefore leaves it
// alone while the popup is shown and catches up once it is closed.
TEST_P(Windows, InputTabFrozenWhileTheListIsOpen)
{
    const std::string key = addInput("Fake", Json{{"participant", "Zed"}});
    connect({{.id = "a", .name = "Ann"}});
    std::unique_ptr<QWidget> page(buildInputTab(*ui, key));
    page->show();
    auto* participant = page->findChildren<QComboBox*>().front();
    // First Participant, Ann, and Zed, who is absent but is the stored choice.
    EXPECT_EQ(participant->count(), 3);
    EXPECT_EQ(participant->currentText(), QStringLiteral("Zed (not in the meeting)")) << "kept selected";
    auto* status = page->findChildren<QLabel*>()[1];
    EXPECT_EQ(status->textFormat(), Qt::PlainText);

    InputTab tab{.key = key, .status = status, .participant = participant,
                 .videoType = page->findChildren<QComboBox*>()[1], .resolution = page->findChildren<QComboBox*>()[2],
                 .audio = page->findChildren<QComboBox*>()[3]};
    participant->showPopup();
    session->people.push_back({.id = "b", .name = "Bob"});
    service->onChanged();
    refreshInputTab(*ui, tab);
    EXPECT_EQ(participant->count(), 3) << "not refilled under the pointer";
    participant->hidePopup();
    // The roster has not changed since the refresh that was held back, so that one must not have
    // marked the new roster as shown. Otherwise Bob would stay missing.
    refreshInputTab(*ui, tab);
    EXPECT_EQ(participant->count(), 4);
}

// Building the page also fills in maker, which the dialog calls on OK. It returns the inputs to
// create, or an empty list and a message for text that is not a link.
TEST_P(Windows, AddPageMaker)
{
    InputPageMaker maker;
    std::unique_ptr<QWidget> page(buildAddPage(*ui, maker));
    auto* field = page->findChild<QLineEdit*>();
    QString error;
    field->setText(QStringLiteral("hello"));
    EXPECT_TRUE(maker(error).empty());
    EXPECT_EQ(error, QStringLiteral("This is not a meeting link."));

    error.clear();
    field->setText(QStringLiteral("Join us: https://meet.test/BarRoom see you"));
    const std::vector<NewInput> made = maker(error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "Fake");
    EXPECT_EQ(made[0].title, "Fake");
    ASSERT_TRUE(made[0].source.params);
    const Json params = made[0].source.params->get();
    EXPECT_EQ(params["meeting"]["link"], "https://meet.test/BarRoom");
    // With no participant stored, the new input follows the first one in the meeting.
    EXPECT_FALSE(params.contains("participant"));

    // The maker outlives its page and must notice that the field is gone. An empty field is no
    // error: one input is still made and the Setup window asks for the link later.
    page.reset();  // the field gone when OK runs: counts as empty
    error.clear();
    ASSERT_EQ(maker(error).size(), 1u);
    EXPECT_TRUE(error.isEmpty());

    // Without a link the Setup window follows, 400 ms later, for the last
    // module input (the one the dialog added meanwhile).
    addInput();
    QElapsedTimer waited;
    waited.start();
    // Runs the event loop until the window appears, for at most three seconds, so a missing window
    // fails the check instead of hanging the test.
    while (!ui->setup && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(ui->setup);
    // The clock started after the maker had run, so it shows a little less than the 400 ms. The
    // lower bound of 250 leaves room for that and still excludes a window opened at once.
    EXPECT_GE(waited.elapsed(), 250);
    while (waited.elapsed() < 500)  // the 300 ms join of the link, run while its module lives
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The input was added without params, so the link can only come from the delayed work of the
    // earlier maker call.
    EXPECT_EQ(module->loadSetup({}).link, "https://meet.test/BarRoom") << "stored in every module input";
}

// The suffix names the kind of module in the test's name, so a failure tells which of the two it
// came from.
INSTANTIATE_TEST_SUITE_P(Modules, Windows, ::testing::Values(StatusExtra::Deployment, StatusExtra::ConnectionRating),
                         [](const auto& info) { return info.param == StatusExtra::ConnectionRating ? "Rated" : "Speaking"; });

}  // namespace
}  // namespace kvn::meeting
