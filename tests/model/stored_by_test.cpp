// Who stored an action: what a change keeps, what a file read gives, and
// the mark's form in files, which reads fail closed.
#include "model/stored_by.h"

#include "model/control_settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// The same caller is held twice: as the Caller that makes a change, and as the StoredBy that the
// change should leave behind. An empty StoredBy, std::nullopt in the tables below, stands for this
// user.
const Caller kTcpLan{.origin = CallOrigin::Tcp, .peer = "10.77.0.2"};
const StoredBy kFromTcpLan = Caller{.origin = CallOrigin::Tcp, .peer = "10.77.0.2"};
const StoredBy kOthersFile = Caller{.origin = CallOrigin::OthersFile};

}  // namespace

TEST(StoredBy, WhatAChangeKeepsAndAFileReadGives)
{
    // The origin alone does not decide who is kept. Http with thisUser set leaves no mark, and
    // neither does a Macro that nobody else stored. A macro stored from the LAN passes on the
    // LAN's own mark, with Tcp as its origin and not Macro, so running it cannot turn the LAN's
    // action into this user's.
    const struct {
        const char* what;
        Caller changer;
        StoredBy kept;
    } changes[] = {
        {"the window", Caller{}, std::nullopt},
        {"this user's own program", Caller{.origin = CallOrigin::Http, .peer = "127.0.0.1", .thisUser = true},
         std::nullopt},
        {"the LAN", kTcpLan, kFromTcpLan},
        {"another account's file", fileSetter(Caller{}, true), kOthersFile},
        {"a step of this user's macro", Caller{.origin = CallOrigin::Macro}, std::nullopt},
        {"a step of the LAN's macro", storedActionCaller(CallOrigin::Macro, kFromTcpLan), kFromTcpLan},
    };
    for (const auto& c : changes)
        EXPECT_EQ(storerOf(c.changer), c.kept) << c.what;

    // A reader acting for this user leaves the file's mark as it is, while a reader from elsewhere
    // replaces it, whatever the file claims. So a file of another account that names the LAN reads
    // as OthersFile. In the last row the LAN's macro opens such a file and the LAN stays the
    // storer.
    const struct {
        const char* what;
        StoredBy inFile;
        Caller reader;
        StoredBy read;
    } reads[] = {
        {"an older file, this user's", std::nullopt, Caller{}, std::nullopt},
        {"a mark, read by this user", kFromTcpLan, Caller{}, kFromTcpLan},
        {"an older file opened from the LAN", std::nullopt, kTcpLan, kFromTcpLan},
        {"a file of another account claiming the LAN", kFromTcpLan, fileSetter(Caller{}, true), kOthersFile},
        {"a mark, read by a macro of this user's", kFromTcpLan, Caller{.origin = CallOrigin::Macro}, kFromTcpLan},
        {"another account's file, read by a macro of this user's", std::nullopt,
         fileSetter(Caller{.origin = CallOrigin::Macro}, true), kOthersFile},
        {"another account's file, read by the LAN's macro", std::nullopt,
         fileSetter(storedActionCaller(CallOrigin::Macro, kFromTcpLan), true), kFromTcpLan},
    };
    for (const auto& c : reads)
        EXPECT_EQ(storerRead(c.inFile, c.reader), c.read) << c.what;

    EXPECT_EQ(storedActionCaller(CallOrigin::Trigger, std::nullopt), Caller{.origin = CallOrigin::Trigger});
    // The action runs as a Trigger, yet the peer and the way it was stored travel along in peer
    // and storedFrom. The outer parentheses keep the macro from splitting its argument at the
    // commas inside the braces.
    EXPECT_EQ(storedActionCaller(CallOrigin::Trigger, kFromTcpLan),
              (Caller{.origin = CallOrigin::Trigger, .peer = "10.77.0.2", .storedFrom = CallOrigin::Tcp}));
}

// Written only for a storer from elsewhere, so that an action of this
// user's file reads as before; a mark that cannot be read is another
// account's, never this user's.
TEST(StoredBy, TheMarkInFiles)
{
    Shortcut shortcut{.key = "F5", .fn = "Cut"};
    Json form = shortcut;
    EXPECT_FALSE(form.contains("storedBy"));
    shortcut.storedBy = kFromTcpLan;
    form = shortcut;
    EXPECT_EQ(form["storedBy"], (Json{{"way", "TCP"}, {"peer", "10.77.0.2"}}));
    EXPECT_EQ(form.get<Shortcut>(), shortcut);

    // Only a missing or null mark means this user. An unknown way, a missing way or a value that
    // is not an object gives OthersFile, and a readable peer is kept even when the way is lost.
    const struct {
        Json mark;
        StoredBy read;
    } cases[] = {
        {Json{{"way", "HTTP"}}, Caller{.origin = CallOrigin::Http}},
        {Json{{"way", "web page"}, {"peer", "10.0.0.9"}}, Caller{.origin = CallOrigin::WebPage, .peer = "10.0.0.9"}},
        {Json{{"way", "OSC"}}, Caller{.origin = CallOrigin::Osc}},
        {Json{{"way", "Kavren"}}, kOthersFile},
        {Json{{"peer", "10.0.0.9"}}, Caller{.origin = CallOrigin::OthersFile, .peer = "10.0.0.9"}},
        {Json(5), kOthersFile},
        {Json("window"), kOthersFile},
        {Json(nullptr), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedByOf(Json{{"storedBy", c.mark}}), c.read) << c.mark.dump();
        // Starting from a default Shortcut's own form keeps the other fields readable, so only the
        // mark varies between rows.
        Json shortcutForm = Shortcut{};
        shortcutForm["storedBy"] = c.mark;
        EXPECT_EQ(shortcutForm.get<Shortcut>().storedBy, c.read) << "a record: " << c.mark.dump();
    }
    Json action = Json::object();
    putStoredBy(action, kOthersFile);
    EXPECT_EQ(storedByOf(action), kOthersFile);
    // Putting an empty storer must erase the key already there, or the earlier storer would go on
    // owning the action.
    putStoredBy(action, std::nullopt);
    EXPECT_FALSE(action.contains("storedBy"));
}

}  // namespace kvn
