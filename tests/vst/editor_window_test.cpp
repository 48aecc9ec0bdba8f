// The editor windows: a plug-in view of the test's own embedded in our X
// window (attach order, sizes, the frame's resize and run loop, detach on
// close), the generic editor's controls on our zoo plug-in, and the
// generic editor where there are no native windows.
#include "audio/vst/generic_editor.h"
#include "audio/vst/vst_plugin.h"
#include "audio/vst/vst_plugin_impl.h"
#include "audio/vst/vst3/run_loop.h"
#include "audio/vst/vst3/view.h"
#include "engine/engine_test_tools.h"
#include "vst_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kvn::vst {

using namespace vst3;
using test::slotOf;

namespace {

// A view that notes what the host does to it.
class FakeView : public RefCounted<IPlugView, IPlugViewContentScaleSupport> {
public:
    // When false, the view refuses the X11 window type, which sends the host to the generic
    // editor.
    bool x11 = true;
    bool resizable = false;
    int32 widest = 0;        // the size constraint: no wider than this (0: none)
    bool resizeAgain = false;  // asks for a new size from inside onSize
    ViewRect size{0, 0, 320, 200};
    // Holds the calls in order for exact comparison. canResize, checkSizeConstraint and the input
    // events are left out, so they don't show in the expected lists.
    std::vector<std::string> calls;
    // Set between setFrame and its null call, with one reference held; null otherwise.
    IPlugFrame* frame = nullptr;
    void* parent = nullptr;

    tresult isPlatformTypeSupported(FIDString type) override
    {
        calls.push_back(std::string("supported ") + type);
        return x11 && std::string(type) == kPlatformTypeX11EmbedWindowID ? kResultTrue : kResultFalse;
    }
    tresult attached(void* window, FIDString type) override
    {
        calls.push_back(std::string("attached ") + type);
        parent = window;
        return kResultOk;
    }
    tresult removed() override
    {
        calls.push_back("removed");
        return kResultOk;
    }
    tresult onWheel(float) override { return kResultOk; }
    tresult onKeyDown(char16, int16, int16) override { return kResultOk; }
    tresult onKeyUp(char16, int16, int16) override { return kResultOk; }
    tresult getSize(ViewRect* r) override
    {
        calls.push_back("getSize");
        *r = size;
        return kResultOk;
    }
    tresult onSize(ViewRect* r) override
    {
        calls.push_back("onSize " + std::to_string(r->width()) + "x" + std::to_string(r->height()));
        size = *r;
        // The new size is stored first, then one pixel more is asked for. A host that granted it
        // would call onSize again, and so on without end; the answer is kept in lastAgain for the
        // test.
        if (resizeAgain && frame) {
            ViewRect bigger{0, 0, r->width() + 1, r->height()};
            lastAgain = frame->resizeView(this, &bigger);
        }
        return kResultOk;
    }
    tresult onFocus(TBool) override { return kResultOk; }
    tresult setFrame(IPlugFrame* f) override
    {
        calls.push_back(f ? "setFrame" : "setFrame null");
        // The new frame is referenced before the old one is released, so setting the same frame
        // twice can't destroy it in between.
        if (f)
            f->addRef();
        if (frame)
            frame->release();
        frame = f;
        return kResultOk;
    }
    tresult canResize() override { return resizable ? kResultTrue : kResultFalse; }
    tresult checkSizeConstraint(ViewRect* r) override
    {
        // Only the right edge moves: with widest at 300, a request for 400x180 becomes 300x180.
        if (widest && r->width() > widest)
            r->right = r->left + widest;
        return kResultOk;
    }
    tresult setContentScaleFactor(ScaleFactor factor) override
    {
        calls.push_back("scale " + std::to_string(int(factor * 100)));
        return kResultOk;
    }
    // Starts at a value other than kResultFalse, so a test that expects the refusal fails if the
    // frame was never asked.
    tresult lastAgain = -100;

    uint32 count()
    {
        // Reads the reference count by raising it and returning what release() leaves. The caller
        // must hold a reference, or the release would destroy the object.
        addRef();
        return release();
    }
    tresult resizeTo(int32 w, int32 h)
    {
        ViewRect r{0, 0, w, h};
        // Asks through the frame, as a plug-in does when it resizes itself, so it works only while
        // the view has a frame.
        return frame->resizeView(this, &r);
    }
};

// A controller whose only job is to hand out one view.
class FakeController : public RefCounted<IEditController> {
public:
    explicit FakeController(FakeView* v) : view(v) {}
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    tresult setComponentState(IBStream*) override { return kResultOk; }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }
    int32 getParameterCount() override { return 0; }
    tresult getParameterInfo(int32, ParameterInfo&) override { return kInvalidArgument; }
    tresult getParamStringByValue(ParamID, ParamValue, String128) override { return kResultFalse; }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kResultFalse; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue v) override { return v; }
    ParamValue plainParamToNormalized(ParamID, ParamValue v) override { return v; }
    ParamValue getParamNormalized(ParamID) override { return 0; }
    tresult setParamNormalized(ParamID, ParamValue) override { return kResultOk; }
    tresult setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* createView(FIDString name) override
    {
        if (!view || std::string(name) != kEditorView)
            return nullptr;
        // The caller receives a reference of its own. Without it, the host's release on closing
        // would drop the one that Embedded holds.
        view->addRef();
        return view;
    }
    // A plain pointer without a reference: the view's count then shows just Embedded and the
    // window, and Embedded keeps the view alive.
    FakeView* view;
};

// One object serves as both kinds of handler, so its count adds up the references of a timer and a
// descriptor registration.
struct Timed : RefCounted<ITimerHandler, IEventHandler> {
    int timers = 0;
    int reads = 0;
    void onTimer() override { ++timers; }
    void onFDIsSet(FileDescriptor fd) override
    {
        char c;
        // The byte has to be taken out of the pipe: left there, the descriptor would stay readable
        // and the handler would be called over and over.
        if (::read(fd, &c, 1) == 1)
            ++reads;
    }
    uint32 count()
    {
        addRef();
        return release();
    }
};

// Opens an editor window for the real KvnZoo plug-in but with the fake controller, so the tests
// decide what the view does while the plug-in stands behind the generic editor. The closing
// callback points into this object, which therefore has to outlive the window.
struct Embedded {
    Embedded()
    {
        view = Ref<FakeView>::adopt(new FakeView);
        controller = Ref<FakeController>::adopt(new FakeController(view.get()));
    }
    QWidget* open()
    {
        window = zoo->openEditorWindow(controller.get(), QStringLiteral("Fake - Master"), [this] { ++closed; });
        return window;
    }
    std::shared_ptr<VstPlugin> zoo = VstPlugin::load("master", slotOf("KvnZoo"), nullptr);
    Ref<FakeView> view;
    Ref<FakeController> controller;
    // Turns null when Qt deletes the window, which lets a test see the deletion without touching a
    // dead pointer.
    QPointer<QWidget> window;
    int closed = 0;
};

bool embeds() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The generic editor's rows: caption to field widget.
std::map<QString, QWidget*> rowsOf(QWidget* window)
{
    // Without a form layout the map stays empty. A row that spans both columns, such as the note
    // that there are no parameters, is entered under its text with a null widget.
    std::map<QString, QWidget*> rows;
    auto* form = window->findChild<QFormLayout*>();
    for (int r = 0; form && r < form->rowCount(); ++r) {
        QLayoutItem* label = form->itemAt(r, QFormLayout::LabelRole);
        QLayoutItem* field = form->itemAt(r, QFormLayout::FieldRole);
        if (label && field && field->widget())
            rows[qobject_cast<QLabel*>(label->widget())->text()] = field->widget();
        else if (QLayoutItem* span = form->itemAt(r, QFormLayout::SpanningRole))
            rows[qobject_cast<QLabel*>(span->widget())->text()] = nullptr;
    }
    return rows;
}

template <class W>
W* control(const std::map<QString, QWidget*>& rows, const char* caption)
{
    // Looks for the control among the children of the row's field widget. The result is null for
    // an unknown caption, a spanning row or another kind of control, so a non-null result also
    // proves the kind.
    const auto it = rows.find(QString::fromUtf8(caption));
    return it == rows.end() || !it->second ? nullptr : it->second->findChild<W*>();
}

}  // namespace

TEST(EditorWindow, AViewIsAttachedSizedAndDetachedOnClose)
{
    if (!embeds())
        GTEST_SKIP() << "no X windows on " << QGuiApplication::platformName().toStdString();
    Embedded e;
    ASSERT_TRUE(e.zoo && e.open());
    // The frame and the scale come before attached, so the view has both when it is put into its
    // window. The size is asked for before attaching and once more after it.
    EXPECT_EQ(e.view->calls, (std::vector<std::string>{"supported X11EmbedWindowID", "setFrame", "scale 100", "getSize",
                                                       "attached X11EmbedWindowID", "getSize"}));
    EXPECT_EQ(e.window->windowTitle(), "Fake - Master");
    EXPECT_EQ(e.window->size(), QSize(320, 200)) << "fixed at the view's size";
    EXPECT_EQ(e.window->minimumSize(), e.window->maximumSize());
    QWidget* container = e.window->findChild<QWidget*>();
    ASSERT_TRUE(container);
    EXPECT_EQ(e.view->parent, reinterpret_cast<void*>(container->winId())) << "our native child";
    EXPECT_FALSE(e.window->windowFlags() & Qt::WindowMaximizeButtonHint);

    // The frame's resize, a request from another view, and one after detach.
    EXPECT_EQ(e.view->resizeTo(400, 250), kResultOk);
    EXPECT_EQ(e.window->size(), QSize(400, 250));
    EXPECT_EQ(e.view->calls.back(), "onSize 400x250");
    Ref<FakeView> other = Ref<FakeView>::adopt(new FakeView);
    ViewRect r{0, 0, 10, 10};
    // The frame serves its own view only. A foreign view gets a plain no, a missing rectangle
    // counts as a bad argument.
    EXPECT_EQ(e.view->frame->resizeView(other.get(), &r), kResultFalse);
    EXPECT_EQ(e.view->frame->resizeView(e.view.get(), nullptr), kInvalidArgument);

    IPlugFrame* frame = e.view->frame;
    // Closing makes the view drop its reference and clear its pointer. This extra one keeps the
    // frame alive for the call after detach.
    frame->addRef();
    e.window->close();
    EXPECT_EQ(e.closed, 1);
    EXPECT_EQ(std::vector<std::string>(e.view->calls.end() - 2, e.view->calls.end()),
              (std::vector<std::string>{"removed", "setFrame null"}));
    EXPECT_EQ(frame->resizeView(e.view.get(), &r), kInvalidArgument) << "detached: no window";
    frame->release();
    // No event loop runs here, so the deferred deletion is carried out by hand. The checks after
    // it show that deleting the window does not call the callback a second time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(e.window.isNull());
    EXPECT_EQ(e.closed, 1) << "once";
    EXPECT_EQ(e.view->count(), 1u) << "the window gave its view back";
}

TEST(EditorWindow, AResizableViewHasTheLastWordOnItsSize)
{
    if (!embeds())
        GTEST_SKIP() << "no X windows";
    Embedded e;
    // Set before opening, so that the window is built for a view that can be resized.
    e.view->resizable = true;
    e.view->widest = 300;
    ASSERT_TRUE(e.open());
    // Stands for the user dragging the window: the view's constraint cuts 400 to 300, and both the
    // window and onSize get the result.
    e.window->resize(400, 180);
    EXPECT_EQ(e.window->size(), QSize(300, 180)) << "snapped to what the view accepted";
    EXPECT_EQ(e.view->calls.back(), "onSize 300x180");

    // A view asking again from inside onSize is refused, not recursed into.
    e.view->resizeAgain = true;
    // Inside this call the view asks for 251x150. That request is refused while the outer one
    // succeeds, so the window ends at 250x150.
    EXPECT_EQ(e.view->resizeTo(250, 150), kResultOk);
    EXPECT_EQ(e.view->lastAgain, kResultFalse);
    EXPECT_EQ(e.window->size(), QSize(250, 150));
    e.window->close();
}

TEST(EditorWindow, TheFramesRunLoopServesTimersAndDescriptorsUntilDetach)
{
    if (!embeds())
        GTEST_SKIP() << "no X windows";
    Embedded e;
    ASSERT_TRUE(e.open());
    // The run loop is reached by querying the frame, as a Linux plug-in does. The reference keeps
    // it alive past the close, for the last check.
    const Ref<IRunLoop> loop = query<IRunLoop>(e.view->frame);
    ASSERT_TRUE(loop);
    const Ref<Timed> handler = Ref<Timed>::adopt(new Timed);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_EQ(loop->registerTimer(handler.get(), 5), kResultOk);
    EXPECT_EQ(loop->registerEventHandler(handler.get(), fds[0]), kResultOk);
    // Two ticks, not one, show that the timer repeats.
    EXPECT_TRUE(QTest::qWaitFor([&] { return handler->timers >= 2; }, 5000));
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return handler->reads == 1; }, 5000));
    EXPECT_EQ(loop->unregisterTimer(handler.get()), kResultOk);
    // There were three references: the test's own, the timer's and the descriptor's.
    EXPECT_EQ(handler->count(), 2u) << "the timer's reference given back at once (the descriptor's stays)";
    const int timers = handler->timers;
    // 30 ms is six periods of the 5 ms timer, enough for one that still ran to show itself.
    QTest::qWait(30);
    EXPECT_EQ(handler->timers, timers);
    e.window->close();
    EXPECT_EQ(handler->count(), 1u) << "detach ends every registration";
    EXPECT_EQ(loop->registerTimer(handler.get(), 5), kResultFalse);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(EditorWindow, AViewThatCannotBeEmbeddedGivesTheGenericEditor)
{
    Embedded e;
    // This test has no skip: on X the view is asked and refuses, elsewhere the generic editor
    // comes without a question. That is why the log line is expected on X only.
    e.view->x11 = false;
    kvn::test::LogCapture log;
    ASSERT_TRUE(e.open());
    EXPECT_TRUE(e.window->findChild<QScrollArea*>()) << "the generic editor";
    if (embeds()) {
        EXPECT_EQ(log.count("VST3: could not attach the editor of \"Fake - Master\" - using the generic editor"), 1);
    }
    EXPECT_EQ(e.closed, 0) << "the failed window told no one";
    // The view was created and then turned down, and its reference must be given back although it
    // was never attached.
    EXPECT_EQ(e.view->count(), 1u);
    e.window->close();
    EXPECT_EQ(e.closed, 1);
}

TEST(GenericEditor, OneControlPerVisibleParameter)
{
    const std::shared_ptr<VstPlugin> zoo = VstPlugin::load("master", slotOf("KvnZoo"), nullptr);
    ASSERT_TRUE(zoo);
    kvn::test::LogCapture log;
    zoo->showEditor();
    QWidget* window = zoo->editorWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(log.count("could not attach"), 0) << "no view is no failure";
    EXPECT_EQ(window->windowTitle(), "KvnZoo - Master");
    const auto rows = rowsOf(window);
    EXPECT_EQ(rows.size(), 8u) << "the hidden one left out";
    EXPECT_FALSE(rows.count("Hidden"));
    ASSERT_TRUE(control<QCheckBox>(rows, "Enabled"));
    EXPECT_TRUE(control<QCheckBox>(rows, "Enabled")->isChecked());
    QComboBox* mode = control<QComboBox>(rows, "Mode");
    ASSERT_TRUE(mode);
    ASSERT_EQ(mode->count(), 6);
    EXPECT_EQ(mode->itemText(5), "Item 5");
    // A continuous parameter gets 1000 steps, so 0.5 sits at 500. A stepped one gets a position
    // for each step: a maximum of 3 means the four places 0 to 3.
    const struct {
        const char* caption;
        int maximum;
    } sliders[] = {{"Preset", 200}, {"Drive (dB)", 1000}, {"Steps", 3}, {"Level", 1000}, {"Gain", 1000}};
    for (const auto& s : sliders) {
        QSlider* slider = control<QSlider>(rows, s.caption);
        ASSERT_TRUE(slider) << s.caption;
        EXPECT_EQ(slider->maximum(), s.maximum) << s.caption;
    }
    EXPECT_EQ(window->size(), QSize(460, 34 * 8 + 70));
    EXPECT_EQ(control<QLabel>(rows, "Drive (dB)")->text(), "0.500");

    // Refreshes send nothing back; the user's moves do.
    ParamPoint point;
    // Filling the controls while the window is built changes their values too. An empty edit ring
    // shows that none of this was taken for a move by the user.
    EXPECT_FALSE(zoo->impl().editRing.peek(point));
    QSlider* gain = control<QSlider>(rows, "Gain");
    EXPECT_EQ(gain->value(), 1000);
    // Set from code, but it takes the same way as a user's move: 500 of 1000 becomes 0.5.
    gain->setValue(500);
    EXPECT_EQ(zoo->parameterValue(9), 0.5);
    mode->setCurrentIndex(2);
    // Six items span 0 to 1 in five steps, so index 2 is 2/5 = 0.4.
    EXPECT_DOUBLE_EQ(zoo->parameterValue(2), 0.4);

    // A read-only meter follows the plug-in, disabled; a held slider keeps
    // its place while its text follows.
    QSlider* level = control<QSlider>(rows, "Level");
    EXPECT_FALSE(level->isEnabled());
    std::vector<float> left(480, 0.75f), right(480, 0.75f);
    // A block at a constant 0.75 sets the meter, pumpParameters brings the value over from the
    // processing side, and the window's next refresh shows it as 750. The refresh needs the event
    // loop, hence the wait.
    zoo->process(left.data(), right.data(), 480);
    zoo->pumpParameters();
    EXPECT_TRUE(QTest::qWaitFor([level] { return level->value() == 750; }, 3000));
    QSlider* drive = control<QSlider>(rows, "Drive (dB)");
    // Acts as if the user held the handle. Without this protection a refresh would pull the slider
    // from under the mouse; once let go, it catches up to 250.
    drive->setSliderDown(true);
    zoo->setParameter(4, 0.25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return control<QLabel>(rows, "Drive (dB)")->text() == "0.250"; }, 3000));
    EXPECT_EQ(drive->value(), 500);
    drive->setSliderDown(false);
    EXPECT_TRUE(QTest::qWaitFor([drive] { return drive->value() == 250; }, 3000));
    window->close();
}

TEST(GenericEditor, SizesAndTheEndOfItsPlugin)
{
    const std::shared_ptr<VstPlugin> hidden = VstPlugin::load("master", slotOf("KvnHidden"), nullptr);
    ASSERT_TRUE(hidden);
    hidden->showEditor();
    QWidget* empty = hidden->editorWindow();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(rowsOf(empty).count("This plugin has no parameters."));
    // By the sum in the test before, one row would give 34 + 70 = 104, so 140 is a lower bound on
    // the height. The 640 below is the upper one, where 2000 rows would give 68070.
    EXPECT_EQ(empty->size(), QSize(460, 140));
    empty->close();

    std::shared_ptr<VstPlugin> many = VstPlugin::load("master", slotOf("KvnMany"), nullptr);
    ASSERT_TRUE(many);
    int closed = 0;
    QPointer<QWidget> tall = openGenericEditor(many, QStringLiteral("Many"), [&closed] { ++closed; });
    EXPECT_EQ(tall->size(), QSize(460, 640)) << "2000 rows scroll";
    EXPECT_EQ(rowsOf(tall).size(), 2000u);
    // This drops the test's only reference. The window must not own the plug-in, or neither would
    // ever go; it closes a little later and still reports its end once.
    many.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tall.isNull(); }, 3000)) << "gone with its plug-in";
    EXPECT_EQ(closed, 1);
}

TEST(OffscreenEditor, WithoutNativeWindowsAViewIsNotAskedFor)
{
    // Needs the offscreen platform, so in an ordinary run it is skipped.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "run by vst.offscreen_editor";
    KVN_SKIP_WITHOUT_ZAM();
    PluginSlot slot;
    slot.id = "eq";
    slot.path = test::zam("ZamEQ2");
    const std::shared_ptr<VstPlugin> eq = VstPlugin::load("master", slot, nullptr);
    ASSERT_TRUE(eq);
    kvn::test::LogCapture log;
    eq->showEditor();
    ASSERT_TRUE(eq->editorWindow());
    EXPECT_TRUE(eq->editorWindow()->findChild<QScrollArea*>()) << "the generic editor";
    EXPECT_GT(rowsOf(eq->editorWindow()).size(), 5u);
    // No complaint in the log shows that embedding was not even tried, as opposed to tried and
    // failed.
    EXPECT_EQ(log.count("could not attach"), 0);
    eq->closeEditor();
}

}  // namespace kvn::vst
