/*
 * Runs the hidden title calls, which set a field, write pictures of titles or grab a title window,
 * and opens the title dialogs. A call's arguments come packed in the context's value, separated by
 * | where there are several. Pictures are drawn by the calling function, and save() hands the
 * finished image to answerBeside for the file. The windows are reached through the openers in
 * titleWindows(), and an opener that is not set ends in a toast.
 */
#include "titles/title_functions.h"

#include "app/log.h"
#include "app/startup_hooks.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/beside_gui.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/later_reply.h"
#include "model/store.h"
#include "titles/title_files.h"
#include "titles/title_services.h"
#include "titles/title_source.h"

#include <QFont>
#include <QPainter>
#include <QTimer>

namespace kvn::titles {
namespace {

constexpr int kGrabDelayMs = 700;
constexpr int kMaxPictureSide = 8192;

void toast(const QString& text, int ms = 2500)
{
    if (const auto& show = startupHooks().showToast)
        show(text, ms);
    else
        logInfo(text);
}

// The picture is written beside the GUI thread; the call answers then.
void save(const QImage& image, const QString& path)
{
    // Checked before the work is handed over, so a missing path or an empty image fails in the
    // calling function. The lambda holds its own QImage, which keeps the pixels alive while the
    // file is written.
    if (path.isEmpty() || image.isNull())
        throw ApiError("Cannot save the picture to " + path.toStdString());
    answerBeside([image, path] {
        if (!image.save(path))
            throw ApiError("Cannot save the picture to " + path.toStdString());
        return std::string();
    });
}

// "<w>x<h>": the numbers before and after the first "x"; sides 1 to 8192.
QSize parseSize(const QString& text)
{
    // 1920x1080 splits at index 4 into 1920 and 1080. Without an x both flags stay false, and
    // 1920x1080x2 fails because 1080x2 is no number. Spaces around either number are trimmed.
    const int x = text.indexOf(QLatin1Char('x'));
    bool okW = false, okH = false;
    const int w = x < 0 ? 0 : text.left(x).trimmed().toInt(&okW);
    const int h = x < 0 ? 0 : text.mid(x + 1).trimmed().toInt(&okH);
    if (!okW || !okH || w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide)
        throw ApiError("Bad picture size \"" + text.toStdString() + "\": use <width>x<height>, 1 to 8192 each");
    return {w, h};
}

void titleSet(FunctionContext& c)
{
    const std::string& value = c.value;
    // Split at the first bar, so the text may hold more of them: Name|A|B sets the field Name to
    // A|B. A value without a bar is ignored.
    const auto bar = value.find('|');
    if (bar == std::string::npos)
        return;
    FunctionCall set = makeFunctionCall("SetText", c.call.input(), value.substr(bar + 1));
    set.params["Value"] = value.substr(bar + 1);
    set.params["SelectedName"] = value.substr(0, bar);
    c.engine.tryExecute(set);
}

void titleRender(FunctionContext& c)
{
    // The parts are the template id, the file to write and an optional size, for which the output
    // size of the display settings stands in. Fewer than two parts end the call with no picture
    // and no error.
    const QStringList parts = QString::fromStdString(c.value).split(QLatin1Char('|'));
    if (parts.size() < 2)
        return;
    const QSize size =
        parts.size() > 2 ? parseSize(parts[2]) : outputSizeOf(c.engine.store().settings.display.outputSize);
    const std::string id = parts[0].toStdString();
    const TplPtr tpl = findTemplate(id);
    // A stinger is drawn part way through its run, at progress 0.45, and another title at 1. The
    // image is transparent where the title draws nothing, and the fill below shows there.
    const QImage title = renderTitleImage(defaultTitleState(id), size.width(), size.height(), clockMs(),
                                          tpl && tpl->stinger ? 0.45 : 1, 8);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        throw ApiError("Cannot draw a picture of that size");
    picture.fill(QColor("#3A4048"));
    {
        QPainter p(&picture);
        p.drawImage(0, 0, title);
    }
    save(picture, parts[1]);
}

void titleSheet(FunctionContext& c)
{
    const std::vector<TemplateThumb> thumbs = templateThumbnails(320, 180);
    const int count = int(thumbs.size());
    // Six cells of 330 pixels and a margin of 10 make the width of 1990. The rows round up: 13
    // thumbnails give (13 + 5) / 6 = 3 rows and a height of 640.
    QImage sheet(1990, (count + 5) / 6 * 210 + 10, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor("#F3F3F3"));
    {
        QPainter p(&sheet);
        QFont font;
        font.setPixelSize(11);
        p.setFont(font);
        for (int i = 0; i < count; ++i) {
            // Thumbnail 7 lands in column 1 of row 1, at 340, 220. The 32 by 18 squares of 10
            // pixels cover exactly its 320 by 180 and show where it is transparent.
            const int x = (i % 6) * 330 + 10, y = (i / 6) * 210 + 10;
            for (int row = 0; row < 18; ++row)
                for (int col = 0; col < 32; ++col)
                    p.fillRect(x + col * 10, y + row * 10, 10, 10,
                               (row + col) % 2 == 0 ? QColor("#FFFFFF") : QColor("#CFCFCF"));
            p.drawImage(x, y, thumbs[std::size_t(i)].image);
            p.setPen(Qt::black);
            p.drawText(QRect(x, y + 182, 320, 16), Qt::AlignCenter, QString::fromStdString(thumbs[std::size_t(i)].name));
        }
    }
    save(sheet, QString::fromStdString(c.value));
}

// Saves the window's picture a moment after it opened.
void grabLater(Engine& engine, std::function<QImage()> grab, const QString& path)
{
    if (!grab)
        return;
    // The timer hangs on the engine's parent, or on the engine itself, and drops the grab if that
    // object is destroyed first. grab() runs in the timer's callback, as a lambda capture, and
    // only the saving is left to the reader.
    QTimer::singleShot(kGrabDelayMs, engine.parent() ? engine.parent() : &engine,
                       [grab = std::move(grab), path] {
                           onReader([image = grab(), path] {
                               if (image.isNull() || !image.save(path))
                                   logWarning(QStringLiteral("Cannot save the window picture to %1").arg(path));
                           });
                       });
}

void editorGrab(FunctionContext& c)
{
    if (c.inputKey.empty())
        return;
    const auto& open = titleWindows().openEditor;
    if (!open) {
        toast(QStringLiteral("Title Editor: coming in the next build"));
        return;
    }
    grabLater(c.engine, open(c.inputKey), QString::fromStdString(c.value));
}

// Input is the title file to open, not an input.
void designerGrab(FunctionContext& c)
{
    const auto& open = titleWindows().openDesigner;
    if (!open) {
        toast(QStringLiteral("Title Designer: coming in the next build"));
        return;
    }
    grabLater(c.engine, open(QString::fromStdString(c.call.input())), QString::fromStdString(c.value));
}

// The measurements that write pictures where their caller says are this
// computer's own controls' alone.
FunctionRegistration hidden(const char* name, FunctionParams params, void (*step)(FunctionContext&),
                            FunctionReach reach = FunctionReach::LocalOnly)
{
    return {.name = name, .params = params, .run = step, .role = FunctionRole::Hidden, .reach = reach};
}

}  // namespace

std::vector<FunctionRegistration> hiddenFunctions()
{
    const FunctionParams value{FunctionParam::Value};
    const FunctionParams inputValue{FunctionParam::Input, FunctionParam::Value};
    // This one writes no file and may be called from Anywhere; the other four keep the LocalOnly
    // default.
    return {hidden("__TitleSet", inputValue, &titleSet, FunctionReach::Anywhere),
            hidden("__TitleRender", value, &titleRender),
            hidden("__TitleSheet", value, &titleSheet), hidden("__TitleEditorGrab", inputValue, &editorGrab),
            hidden("__TitleDesignerGrab", inputValue, &designerGrab)};
}

void openDesignerDialog()
{
    if (const auto& open = titleWindows().openDesigner)
        open(QString());
    else
        toast(QStringLiteral("Title Designer: coming in the next build"));
}

void openEditorDialog(Engine& engine)
{
    const InputState* preview = engine.resolveInput("preview", false);
    if (!preview || !preview->gt) {
        toast(QStringLiteral("Put a title input in Preview to open its Title Editor"), 2500);
        return;
    }
    if (const auto& open = titleWindows().openEditor)
        open(preview->key);
    else
        toast(QStringLiteral("Title Editor: coming in the next build"));
}

}  // namespace kvn::titles
