/*
 * Declares both sides of an embedded editor: the view that the plug-in implements and the frame
 * that the host implements. The host hands over the frame, attaches the view to a parent window of
 * a named platform type and later removes it. Size changes run both ways: the plug-in asks through
 * resizeView, and the host tells the view its new size through onSize.
 */
#pragma once
// A plug-in's editor view, the host frame it asks for new sizes, and its
// content scale.
#include "audio/vst/vst3/unknown.h"

namespace kvn::vst3 {

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
    // Right and bottom lie just past the area, so left 10 and right 410 give a width of 400.
    int32 width() const { return right - left; }
    int32 height() const { return bottom - top; }
};
static_assert(sizeof(ViewRect) == 16);

// Platform types of attached()'s parent: on X11 the parent is the window id
// (an XID cast to void*).
inline constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
inline constexpr const char* kPlatformTypeHWND = "HWND";
inline constexpr const char* kPlatformTypeNSView = "NSView";

// Declared ahead because the view and the frame name each other in their signatures.
class IPlugFrame;

class IPlugView : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    // The rectangle is in and out: the view may change it to a size it accepts.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

    static constexpr Uid iid = makeIid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

class IPlugFrame : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

    static constexpr Uid iid = makeIid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

// An interface of its own rather than part of IPlugView, so a host queries the view for it and
// must cope with a view that does not answer.
class IPlugViewContentScaleSupport : public FUnknown {
public:
    using Parent = FUnknown;
    using ScaleFactor = float;
    virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;

    static constexpr Uid iid = makeIid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};

}  // namespace kvn::vst3
