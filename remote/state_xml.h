#pragma once
// The XML state document: the whole running production as one XML text
// (root "vmix", no declaration, no line breaks) that control surfaces, tally
// lights, web controllers and scripts read. Written for every request, but
// for the Lists' items: those are written once per revision of the items
// (remote/list_xml.h) and joined in beside the GUI thread.
#include "model/list_items.h"
#include "model/save_reports.h"
#include "remote/meter_reader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {
struct AppSettings;
struct ProductionState;
}  // namespace kvn

namespace kvn::net {

class ListXmlCache;

// What the document reads beside the show and the settings: the moment it
// describes, with the meter levels of that moment. The show itself carries
// the other run-time values the engine and the outputs keep current
// (outputs status).
struct XmlStateTime {
    double epochMs = 0;     // wall clock, ms since 1970 UTC: the recording duration
    std::string localTime;  // local "yyyy-MM-ddTHH:mm:ss.zzz": the replay timecodes
    MeterReader meters{};   // unset: every meter at 0
    // The saves that failed and stand, one "saveError" element each.
    std::vector<SaveFailure> saveFailures;

    // Now, with the API backend's meters and save failures. GUI thread.
    static XmlStateTime now();
    // Now, every meter at 0 and no save failure. Any thread.
    static XmlStateTime clock();
};

struct ListXml;

// A document's text as views in order, with the texts they show: the
// document's own and the Lists' items'. Holds no List's items themselves
// (an edit of the show's, meanwhile, need not copy them first).
struct StateXmlPieces {
    std::vector<std::string_view> views;
    std::size_t size = 0;  // of all the views
    std::shared_ptr<const std::string> own;
    std::vector<std::shared_ptr<const ListXml>> lists;
};

// A document as it was written: its text but for the Lists' items, and the
// items (shared, never changed after) with where they go. pieces() and
// join() may run on any thread, long after the show has changed.
class StateXmlText {
public:
    // Each List's items from the cache, made there when their revision is
    // new; without a cache made now.
    StateXmlPieces pieces() const;
    // The whole document.
    std::string join() const;

private:
    friend class StateDocument;

    struct ListPlace {
        std::size_t at = 0;  // in *own_, between <list> and </list>
        std::shared_ptr<const ListItems::Vector> items;
        std::uint64_t revision = 0;
        long long selected = -1;
    };

    std::shared_ptr<const std::string> own_;  // the text but for the Lists' items
    std::vector<ListPlace> lists_;
    std::shared_ptr<ListXmlCache> cache_;
};

// The document of `show` and `settings` at `time`, its Lists' items made
// through `cache` when given. Never fails on any content: references that
// lead nowhere print as 0 or nothing. Takes time that grows with the
// inputs, not with the Lists' items. Any thread that owns its arguments
// (the meter reader runs on the calling thread).
StateXmlText stateXmlText(const ProductionState& show, const AppSettings& settings, const XmlStateTime& time,
                          std::shared_ptr<ListXmlCache> cache = nullptr);
// The same, joined: every List's items written now.
std::string stateXml(const ProductionState& show, const AppSettings& settings, const XmlStateTime& time);

// The texts of the running show's Lists, shared by every document of it
// (those the GUI thread writes and those of the published state). Any thread.
const std::shared_ptr<ListXmlCache>& showListXml();
// Lets the cache of the running show's Lists keep only the revisions of
// `show`'s. Takes time that grows with the inputs. Any thread that owns `show`.
void keepListXmlOf(const ProductionState& show);

// The document of the current show and settings (the API backend's), now,
// with the cache of its Lists, which keeps only the revisions of this show.
// GUI thread; join it elsewhere.
StateXmlText stateXmlText();
// The same, joined. GUI thread.
std::string stateXml();

}  // namespace kvn::net
