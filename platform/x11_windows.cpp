/*
 * Answers questions about the windows of an X display by asking the server anew each time.
 * Display's querying methods take the Impl mutex and then call Impl's own methods, which lock
 * nothing and so may call one another. Whether a window manager runs decides the source: its lists
 * on the root window, or else the window tree. Windows can vanish between two requests, so a
 * missing reply is read as an absent value. Display::open builds a connection, and Display::shared
 * keeps one for the whole program.
 */
#include "platform/x11_windows.h"
#include "platform/process_files.h"
#include "platform/xcb_reply.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kvn::x11 {

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFFu;
constexpr std::uint32_t kIconicState = 3;  // ICCCM WM_STATE

}  // namespace

struct Display::Impl {
    xcb_connection_t* conn = nullptr;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    // Points into the connection's setup data, so it lives as long as conn.
    xcb_screen_t* screen = nullptr;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    std::mutex mutex;  // one request sequence at a time

    ~Impl()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (conn)
            xcb_disconnect(conn);
    }

    xcb_atom_t atom(const char* name)
    {
        Reply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : XCB_ATOM_NONE;
    }

    // The 32-bit values of a property; empty when absent or unreadable.
    std::vector<std::uint32_t> cardinals(WindowId w, xcb_atom_t property, xcb_atom_t type, std::uint32_t max = 1024)
    {
        Reply<xcb_get_property_reply_t> r(
            xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, property, type, 0, max), nullptr));
        // An absent property has format 0 and stops here; one of another type comes without values
        // and gives an empty list too.
        if (!r || r->format != 32)
            return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
        const int count = xcb_get_property_value_length(r.get()) / 4;
        return {values, values + count};
    }

    // The limit counts 4-byte units, so a longer text is cut at 16,384 bytes.
    std::string text(WindowId w, xcb_atom_t property, xcb_atom_t type)
    {
        Reply<xcb_get_property_reply_t> r(
            xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, property, type, 0, 4096), nullptr));
        if (!r || r->format != 8)
            return {};
        return {static_cast<const char*>(xcb_get_property_value(r.get())),
                std::size_t(xcb_get_property_value_length(r.get()))};
    }

    std::string title(WindowId w)
    {
        std::string t = text(w, ewmh._NET_WM_NAME, ewmh.UTF8_STRING);
        if (t.empty()) {
            // WM_NAME in Latin-1 (type STRING): bytes above 127 become UTF-8.
            const std::string latin = text(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
            for (unsigned char c : latin) {
                if (c < 0x80) {
                    t += char(c);
                } else {
                    // 0xE9 becomes 0xC3 0xA9: the top two bits go into the first byte, the low six
                    // into the second.
                    t += char(0xC0 | (c >> 6));
                    t += char(0x80 | (c & 0x3F));
                }
            }
        }
        return t;
    }

    bool hasAtom(const std::vector<std::uint32_t>& atoms, xcb_atom_t a)
    {
        return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
    }

    // Topmost first: both the manager's stacking list and the server's tree run from bottom to
    // top, so both are read backwards.
    std::vector<WindowId> clientList()
    {
        const auto stacking = cardinals(screen->root, ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 65536);
        // With a window manager an empty list is the answer; the tree is read only without one.
        if (!stacking.empty() || wmRunning())
            return {stacking.rbegin(), stacking.rend()};
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, screen->root), nullptr));
        if (!tree)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        std::vector<WindowId> out;
        for (int i = count - 1; i >= 0; --i) {
            Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
                conn, xcb_get_window_attributes(conn, children[i]), nullptr));
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE)
                out.push_back(children[i]);
        }
        return out;
    }

    // A manager that has ended can leave its property on the root, so the window it names must
    // still exist and name itself.
    bool wmRunning()
    {
        const auto check = cardinals(screen->root, ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW);
        if (check.empty())
            return false;
        const auto self = cardinals(check[0], ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW);
        return !self.empty() && self[0] == check[0];
    }

    // A window manager may put a client inside a frame of its own, so the parent is then not the
    // root and its client list decides instead.
    bool isTopLevel(WindowId w, bool withWm)
    {
        if (withWm) {
            const auto clients = cardinals(screen->root, ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 65536);
            return std::find(clients.begin(), clients.end(), w) != clients.end();
        }
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, w), nullptr));
        return tree && tree->parent == screen->root;
    }

    // Some top-level window is a modal transient of `w`.
    bool ownsModal(WindowId w, const std::vector<WindowId>& windows)
    {
        for (WindowId other : windows) {
            if (other == w)
                continue;
            // The owner is asked first, so that windows of other owners cost one request and not
            // two.
            const auto owner = cardinals(other, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
            if (owner.empty() || owner[0] != w)
                continue;
            if (hasAtom(cardinals(other, ewmh._NET_WM_STATE, XCB_ATOM_ATOM), ewmh._NET_WM_STATE_MODAL))
                return true;
        }
        return false;
    }

    // The caller holds the mutex. Only a window missing at the first request gives none; if it
    // vanishes later, the remaining facts come out as if unset.
    std::optional<WindowFacts> describe(WindowId w)
    {
        Reply<xcb_get_window_attributes_reply_t> attrs(
            xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr));
        if (!attrs)
            return std::nullopt;
        WindowFacts f;
        f.id = w;
        const bool withWm = wmRunning();
        f.topLevel = isTopLevel(w, withWm);
        // Viewable needs every ancestor mapped too, so a window in an unmapped frame does not
        // count.
        f.mapped = attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        if (Reply<xcb_get_geometry_reply_t> g{xcb_get_geometry_reply(conn, xcb_get_geometry(conn, w), nullptr)}) {
            f.width = g->width;
            f.height = g->height;
        }
        const auto pid = cardinals(w, ewmh._NET_WM_PID, XCB_ATOM_CARDINAL);
        f.pid = pid.empty() ? 0 : pid[0];
        f.exe = processExeName(f.pid);
        f.title = title(w);
        const auto states = cardinals(w, ewmh._NET_WM_STATE, XCB_ATOM_ATOM);
        // WM_STATE's type is the same atom as its name.
        const auto wmStateValue = cardinals(w, wmState, wmState);
        f.minimised = hasAtom(states, ewmh._NET_WM_STATE_HIDDEN) ||
                      (!wmStateValue.empty() && wmStateValue[0] == kIconicState);
        const auto types = cardinals(w, ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM);
        f.toolWindow = attrs->override_redirect || hasAtom(types, ewmh._NET_WM_WINDOW_TYPE_UTILITY) ||
                       hasAtom(types, ewmh._NET_WM_WINDOW_TYPE_DOCK) ||
                       hasAtom(types, ewmh._NET_WM_WINDOW_TYPE_TOOLBAR);
        const auto desktop = cardinals(w, ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL);
        const auto current = cardinals(screen->root, ewmh._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL);
        // Desktop 2 while 0 is current counts as another; a window on all desktops, or either
        // value missing, does not.
        f.otherDesktop = !desktop.empty() && !current.empty() && desktop[0] != kAllDesktops && desktop[0] != current[0];
        // The dearest step: at least one request for each other window listed, unless a modal one
        // ends the search.
        f.disabled = ownsModal(w, clientList());
        return f;
    }
};

Display::Display(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Display::~Display() = default;

std::unique_ptr<Display> Display::open(std::string* error, const char* name)
{
    auto impl = std::make_unique<Impl>();
    int screenNumber = 0;
    // A null name means the DISPLAY variable. xcb_connect gives an object even on failure, so the
    // error state decides.
    impl->conn = xcb_connect(name, &screenNumber);
    if (!impl->conn || xcb_connection_has_error(impl->conn)) {
        if (error)
            *error = "No X display";
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(impl->conn));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    impl->screen = it.data;
    if (!impl->screen) {
        if (error)
            *error = "No X screen";
        return nullptr;
    }
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(impl->conn, &impl->ewmh);
    impl->ewmhReady = xcb_ewmh_init_atoms_replies(&impl->ewmh, cookies, nullptr) != 0;
    if (!impl->ewmhReady) {
        if (error)
            *error = "The X display did not answer";
        return nullptr;
    }
    // Not an EWMH atom, so xcb_ewmh does not supply it.
    impl->wmState = impl->atom("WM_STATE");
    return std::unique_ptr<Display>(new Display(std::move(impl)));
}

// The result belongs to this function and lasts until a later call finds the connection broken and
// replaces it, so ask again instead of keeping it. Null when opening fails; the next call tries
// again.
Display* Display::shared(std::string* error)
{
    static std::mutex mutex;
    static std::unique_ptr<Display> display;
    std::lock_guard lock(mutex);
    if (display && display->broken())
        display.reset();
    if (!display)
        display = open(error);
    return display.get();
}

std::vector<WindowId> Display::topLevelWindows()
{
    std::lock_guard lock(impl_->mutex);
    return impl_->clientList();
}

std::optional<WindowFacts> Display::describe(WindowId id)
{
    if (id == 0)
        return std::nullopt;
    std::lock_guard lock(impl_->mutex);
    return impl_->describe(id);
}

bool Display::exists(WindowId id)
{
    if (id == 0)
        return false;
    std::lock_guard lock(impl_->mutex);
    Reply<xcb_get_window_attributes_reply_t> attrs(
        xcb_get_window_attributes_reply(impl_->conn, xcb_get_window_attributes(impl_->conn, id), nullptr));
    return attrs != nullptr;
}

WindowId Display::root() const { return impl_->screen->root; }
// From the setup data received on connecting: no request, no lock, and no change when the screen
// is resized later.
int Display::rootWidth() const { return impl_->screen->width_in_pixels; }
int Display::rootHeight() const { return impl_->screen->height_in_pixels; }

bool Display::hasWindowManager()
{
    std::lock_guard lock(impl_->mutex);
    return impl_->wmRunning();
}

bool Display::broken() const { return xcb_connection_has_error(impl_->conn) != 0; }

std::string processExeName(std::uint32_t pid)
{
    const std::string full = processExePath(pid);
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is kept;
    // "/opt/Tools/Viewer" ends up as "viewer".
    std::string name = full.substr(full.find_last_of('/') + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

}  // namespace kvn::x11
