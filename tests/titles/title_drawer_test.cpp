// The title drawer: drawing happens on its own thread while the caller goes
// on, a request waiting behind a slow drawing is replaced by the newest,
// and the pictures carry what the request said.
#include "titles/draw_ctx.h"
#include "titles/title_drawer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kvn::titles {
namespace {

// A template that notes each drawing's text and thread, and waits at a gate while it is closed.
struct GatedTemplate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int entered = 0;
    std::vector<std::string> texts;
    std::thread::id thread;
    TplPtr tpl = std::make_shared<Tpl>();

    GatedTemplate()
    {
        tpl->draw = [this](DrawCtx& ctx) {
            std::unique_lock lock(mutex);
            ++entered;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            texts.push_back(ctx.text("Headline"));
            thread = std::this_thread::get_id();
            ctx.painter->fillRect(0, 0, 4, 4, Qt::red);
        };
    }
    void setOpen(bool value)
    {
        std::lock_guard lock(mutex);
        open = value;
        changed.notify_all();
    }
    void waitEntered(int n)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered >= n; });
    }
};

TitleDrawing drawingOf(const GatedTemplate& gated, const std::string& text)
{
    TitleDrawing drawing;
    TitleState state;
    state.fields = {TitleField{.name = "Headline", .value = text}};
    drawing.state = std::make_shared<const TitleState>(std::move(state));
    drawing.tpl = gated.tpl;
    drawing.texts = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{text});
    drawing.size = QSize(16, 8);
    return drawing;
}

TEST(TitleDrawer, DrawsOnItsOwnThreadAndSkipsRequestsOvertakenByNewerOnes)
{
    GatedTemplate gated;
    std::vector<FramePtr> delivered;
    std::mutex deliveredMutex;
    TitleDrawer drawer([&](FramePtr frame) {
        std::lock_guard lock(deliveredMutex);
        delivered.push_back(std::move(frame));
    });

    gated.setOpen(false);
    drawer.draw(drawingOf(gated, "first"));
    gated.waitEntered(1);  // the caller was not held while "first" draws
    drawer.draw(drawingOf(gated, "second"));
    drawer.draw(drawingOf(gated, "third"));
    gated.setOpen(true);
    drawer.finish();

    EXPECT_EQ(gated.texts, (std::vector<std::string>{"first", "third"}));
    EXPECT_NE(gated.thread, std::this_thread::get_id());
    EXPECT_EQ(drawer.drawn(), 2);
    ASSERT_EQ(delivered.size(), 2u);
    const FramePtr& last = delivered.back();
    EXPECT_EQ(last->format, BgraPremul);
    EXPECT_EQ(last->width, 16);
    EXPECT_EQ(last->height, 8);
    const QImage picture(last->planes[0], last->width, last->height, last->strides[0],
                         QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(picture.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(picture.pixel(10, 1)), 0) << "drawn over transparency";
}

// A layer document of many text layers, each asking for its field's text.
Json manyLayers(int count)
{
    Json layers = Json::array();
    for (int i = 0; i < count; ++i)
        layers.push_back({{"type", "text"}, {"name", "Headline"}, {"text", "x"}});
    return {{"width", 16}, {"height", 8}, {"layers", layers}};
}

// The drawer's end stops the drawing in progress at its next layer: a
// title of many slow layers does not hold a drawing thread once its input
// is gone, and nothing is delivered after the end.
TEST(TitleDrawer, EndsTheDrawingInProgressAtItsNextLayer)
{
    GatedTemplate gated;
    std::atomic<int> layersDrawn{0};
    const Json document = manyLayers(100);
    gated.tpl->draw = [&, gate = gated.tpl->draw](DrawCtx& ctx) {
        gate(ctx);
        const auto text = ctx.text;
        ctx.text = [&](const std::string& name) {
            ++layersDrawn;
            return text(name);
        };
        ctx.drawLayers(document, true);
    };
    std::atomic<int> delivered{0};
    auto drawer = std::make_unique<TitleDrawer>([&](FramePtr) { ++delivered; });
    drawer->draw(drawingOf(gated, "whole"));
    drawer->finish();
    EXPECT_EQ(layersDrawn.load(), 100);
    EXPECT_EQ(delivered.load(), 1);

    gated.setOpen(false);
    drawer->draw(drawingOf(gated, "slow"));
    gated.waitEntered(2);
    // The gate opens well after the drawer's end began, which stops the
    // drawing before it waits for it.
    std::atomic<bool> ending{false};
    std::thread opener([&] {
        while (!ending.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gated.setOpen(true);
    });
    ending = true;
    drawer.reset();
    opener.join();
    EXPECT_EQ(layersDrawn.load(), 100) << "no layer drawn once the drawer ended";
    EXPECT_EQ(delivered.load(), 1);
}

}  // namespace
}  // namespace kvn::titles
