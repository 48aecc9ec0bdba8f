// The teleprompter state document and the route "prompter".
#include "production/presenter/prompt_route.h"

#include "model/input_state.h"
#include "model/store.h"
#include "model/text.h"
#include "production/presenter/prompt_scroll.h"
#include "production/presenter/presenter_route.h"
#include "sources/generated/params.h"

#include <nlohmann/json.hpp>

namespace kvn::presenter {

namespace {

// Answers the browser side of the prompter: two HTML pages, a state document to read and an action
// endpoint. The route cuts its own prefix off the path and chooses by what remains. State and
// action replies both end in the same state builder, which first brings the scroll record up to
// date with the stored parameters and then reads it. The script's paragraphs and style go out only
// when the full document is asked for, which keeps frequent state requests small.
constexpr std::size_t kPrompterPathLength = 9;  // "/prompter"

std::string utf8(const QString& text) { return text.toStdString(); }

// Pairs the script's paragraphs with the layout's spans by index, so `params` and `layout` must
// belong to the same text. The loop stops at the shorter of the two lists.
Json paragraphsOf(const PrompterParams& params, const PLayout& layout)
{
    Json paras = Json::array();
    const QStringList paragraphs = scriptParagraphs(QString::fromStdString(params.text));
    for (qsizetype i = 0; i < paragraphs.size() && std::size_t(i) < layout.paragraphs.size(); ++i) {
        QString name;
        const ParagraphKind kind = paragraphKind(paragraphs[i], &name);
        // A heading is sent by the name that paragraphKind filled in, and a blank paragraph as an
        // empty string whatever its line held.
        const QString text = kind == ParagraphKind::Heading ? name
                             : kind == ParagraphKind::Blank ? QString()
                                                            : paragraphs[i];
        const ParagraphSpan& span = layout.paragraphs[std::size_t(i)];
        paras.push_back({{"t", utf8(text)}, {"k", int(kind)}, {"l", span.first}, {"n", span.count}});
    }
    // The end marker is not part of the script's text, so its entries are added by hand on the
    // last two lines: with maxLine 40, an empty one at 39 and END at 40.
    if (params.endMarker) {
        paras.push_back({{"t", ""}, {"k", 2}, {"l", layout.maxLine - 1}, {"n", 1}});
        paras.push_back({{"t", "END"}, {"k", 3}, {"l", layout.maxLine}, {"n", 1}});
    }
    return paras;
}

Json styleOf(const PrompterParams& p)
{
    return {{"font", p.font},           {"align", p.align},
            {"textColour", p.textColour}, {"bgColour", p.bgColour},
            {"markerColour", p.markerColour}, {"headingColour", p.headingColour},
            {"bold", p.bold},           {"uppercase", p.uppercase},
            {"marker", p.marker},       {"dimOutside", p.dimOutside},
            {"lineSpacing", p.lineSpacing}, {"margin", p.margin},
            {"markerHeight", p.markerHeight}};
}

}  // namespace

// Not a pure read: the sync may move the record's position, carry it to a new layout or change its
// speed.
Json prompterState(Prompters& prompters, const std::string& key, bool full)
{
    const InputState* input = prompters.store().inputByKey(key);
    if (!input)
        return Json::object();
    const PrompterParams params = readPrompterParams(*input);
    // Must come before now(), or the reply would pair the new layout's lines with a position still
    // counted in the old one.
    prompters.syncPromptRt(key, params);
    const auto layout = prompterLayout(params, gen::defaultSize(prompters.store()));
    const PromptNow now = prompters.now(key);
    // The last start at or before pos + 0.5 wins, which relies on the starts ascending. With
    // starts 0, 12 and 30, position 11.6 is already section 1, while 11.4 is still section 0.
    // Before the first start it stays -1 and the name is empty.
    int section = -1;
    for (std::size_t i = 0; i < layout->sectionStarts.size(); ++i)
        if (layout->sectionStarts[i] <= now.pos + 0.5)
            section = int(i);
    Json sections = Json::array();
    for (std::size_t i = 0; i < layout->sectionStarts.size(); ++i)
        sections.push_back({{"name", utf8(layout->sectionNames[i])}, {"line", layout->sectionStarts[i]}});
    Json state{
        {"key", input->key},
        {"number", input->number},
        {"title", input->title},
        {"playing", now.playing},
        {"countdown", now.countdownMs},
        {"pos", now.pos},
        {"speed", now.speed},
        {"max", layout->maxLine},
        {"lines", layout->lines.size()},
        {"size", params.size},
        {"mirrorH", params.mirrorH},
        {"mirrorV", params.mirrorV},
        {"markerPos", params.markerPos},
        {"section", section},
        {"sectionName", section < 0 ? std::string() : utf8(layout->sectionNames[std::size_t(section)])},
        {"sections", std::move(sections)},
        {"rev", layout->key + (params.endMarker ? "|1" : "|0")},
        {"file", params.file},
    };
    // Clients can compare `rev`, made of the layout key and the end marker flag, to see whether
    // paragraphs they hold still fit.
    if (full) {
        state["paras"] = paragraphsOf(params, *layout);
        state["style"] = styleOf(params);
    }
    return state;
}

std::string resolvePrompterInput(const Store& store, const HttpRequest& request, std::string& error, bool strict)
{
    return resolveRouteInput(store, request, kTeleprompterType, error, strict);
}

HttpReply prompterRoute(const PrompterRouteEnv& env, const HttpRequest& request)
{
    // "/prompter" leaves an empty rest, the remote page; "/prompter/View" leaves "/view", since
    // the rest is lowered. The length test keeps substr from being called with a start past the
    // end.
    const std::string sub = lower(request.path.size() > kPrompterPathLength ? request.path.substr(kPrompterPathLength) : "");
    const bool page = request.method == "GET" || request.method == "HEAD";
    if (sub.empty() || sub == "/view") {
        if (!page)
            return HttpReply{405, "text/plain", "Method Not Allowed"};
        return HttpReply{200, "text/html; charset=utf-8", sub.empty() ? env.remotePage : env.viewPage};
    }
    if (sub == "/state") {
        const auto full = request.query.find("full");
        // The parameter's presence is enough: "full=1" and an empty "full=" both ask for the whole
        // document, and "full=0" does not.
        const bool wantFull = full != request.query.end() && full->second != "0";
        return routeStateReply(env.prompters.store(), request, kTeleprompterType,
                               [&env, wantFull](const std::string& key) {
                                   return prompterState(env.prompters, key, wantFull);
                               });
    }
    if (sub == "/action") {
        if (request.method != "POST")
            return jsonReply(Json{{"ok", false}, {"error", "Use POST"}}, 405);
        // The reply carries the short state, read after the action, so the client sees the result
        // without a second request.
        return routeActionReply(env.prompters.store(), request, kTeleprompterType, "Prompter", env.execute,
                                [&env](const std::string& key) { return prompterState(env.prompters, key, false); });
    }
    return HttpReply{404, "text/plain", "Not found"};
}

}  // namespace kvn::presenter
