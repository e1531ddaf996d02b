/*
 * Talks to the X server over a connection of its own to set owners, read them and bring windows to
 * the front. Toolkit windows are first turned into X ids by WindowId; other programs' windows are
 * found through properties on the root and on the windows themselves. Changes that belong to the
 * window manager go as client messages to the root window. Requests on windows that may vanish at
 * any time run inside Guarded, which turns X errors into a false result.
 */
#include "XWindowSystem.h"

#include <plat/Text.h>

#include <wx/window.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace mfcx::x11 {

namespace {

// The toolkit's own look-ups of a widget's X window, found at run time in
// the toolkit libraries the program already runs on.
using WidgetWindowFn = void* (*)(void*);
using XidFn = unsigned long (*)(void*);

struct SToolkit {
    WidgetWindowFn widgetWindow = nullptr;
    XidFn xid = nullptr;
};

// The look-up happens once. A symbol the process doesn't have leaves a null pointer, and WindowId
// then answers 0.
const SToolkit& Toolkit()
{
    static const SToolkit toolkit = [] {
        SToolkit t;
        t.widgetWindow = reinterpret_cast<WidgetWindowFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
        t.xid = reinterpret_cast<XidFn>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
        return t;
    }();
    return toolkit;
}

// One connection of our own, kept for the process.
Display* Connection()
{
    // XOpenDisplay gives null without a reachable X server; that result is kept as well, so
    // callers test for it each time.
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

std::mutex g_errorLock;
bool g_failed = false;

// Xlib's default handler ends the process on an error; this one just records it. Xlib ignores the
// return value.
int NoteError(Display*, XErrorEvent*)
{
    g_failed = true;
    return 0;
}

// Runs X requests that may name a window gone meanwhile; false when one
// failed.
template <class F>
bool Guarded(Display* display, F&& requests)
{
    // The X error handler and g_failed are shared by the whole process, hence the lock. The mutex
    // is not recursive, so the requests must not call Guarded again.
    std::lock_guard<std::mutex> lock(g_errorLock);
    // Lets errors of earlier requests reach the earlier handler, so they aren't counted against
    // these requests.
    XSync(display, False);
    g_failed = false;
    auto* previous = XSetErrorHandler(NoteError);
    requests();
    // Requests are buffered and errors arrive later; this waits for them while NoteError is still
    // installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    return !g_failed;
}

// The window named in the event is the one to change, while the event itself goes to the root,
// where the window manager listens through the substructure masks.
void SendToRoot(Display* display, Window window, const char* message, long l0, long l1, long l2)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool CardinalProperty(Display* display, Window window, const char* name, unsigned long& value)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    bool found = false;
    // Asks for one 32-bit item. Xlib hands format 32 data over as unsigned long, even where that
    // is 64 bits wide, which is why it is read through that type. A property that is absent or of
    // another type gives no item, and value stays untouched.
    if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1) {
        value = *reinterpret_cast<unsigned long*>(data);
        found = true;
    }
    if (data)
        XFree(data);
    return found;
}

std::wstring TitleOf(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::wstring title;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // The length counts 32-bit units, so up to 4096 bytes of title are read. The older WM_NAME is
    // asked when this yields nothing.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 8)
        title = plat::text::FromUtf8(std::string(reinterpret_cast<const char*>(data), count));
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = plat::text::FromUtf8(name);
        XFree(name);
    }
    return title;
}

// The top-level windows: the window manager's client list, or without one
// the root's children and their children (frames of a reparenting manager).
std::vector<Window> TopLevelWindows(Display* display)
{
    std::vector<Window> windows;
    const Window root = DefaultRootWindow(display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 65536, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count > 0) {
        const auto* list = reinterpret_cast<const unsigned long*>(data);
        windows.assign(list, list + count);
    }
    if (data)
        XFree(data);
    // The tree walk is needed only without a client list. It goes two levels deep, so a frame and
    // the program's window inside it are both returned.
    if (!windows.empty())
        return windows;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &n) && children) {
        for (unsigned int i = 0; i < n; ++i) {
            windows.push_back(children[i]);
            Window r2 = 0, p2 = 0, *inner = nullptr;
            unsigned int m = 0;
            if (XQueryTree(display, children[i], &r2, &p2, &inner, &m) && inner) {
                windows.insert(windows.end(), inner, inner + m);
                XFree(inner);
            }
        }
        XFree(children);
    }
    return windows;
}

} // namespace

int64_t WindowId(wxWindow* window)
{
    const SToolkit& t = Toolkit();
    if (!window || !t.widgetWindow || !t.xid || !window->GetHandle())
        return 0;
    // A widget that isn't realised has no GDK window yet, which gives 0.
    void* gdkWindow = t.widgetWindow(window->GetHandle());
    return gdkWindow ? int64_t(t.xid(gdkWindow)) : 0;
}

bool SetOwner(wxWindow* window, wxWindow* owner)
{
    Display* display = Connection();
    const int64_t id = WindowId(window);
    if (!display || id == 0)
        return false;
    const int64_t ownerId = owner ? WindowId(owner) : 0;
    // An owner that was given but has no X window is a failure; going on would take the branch
    // that removes the owner.
    if (owner && ownerId == 0)
        return false;
    return Guarded(display, [&] {
        const Window w = Window(id);
        const Atom state = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
        if (ownerId) {
            XSetTransientForHint(display, w, Window(ownerId));
            // A state message carries the action, then the property's atom; a window with an owner
            // thus leaves the taskbar, and the branch below brings it back.
            SendToRoot(display, w, "_NET_WM_STATE", 1 /* add */, long(state), 0);
        } else {
            XDeleteProperty(display, w, XA_WM_TRANSIENT_FOR);
            SendToRoot(display, w, "_NET_WM_STATE", 0 /* remove */, long(state), 0);
        }
    });
}

int64_t OwnerOf(wxWindow* window)
{
    Display* display = Connection();
    const int64_t id = WindowId(window);
    if (!display || id == 0)
        return 0;
    Window owner = 0;
    bool has = false;
    // Guarded's result can be ignored: if the window is gone, the request returns zero and has
    // stays false.
    Guarded(display, [&] { has = XGetTransientForHint(display, Window(id), &owner) != 0; });
    return has ? int64_t(owner) : 0;
}

bool ActivateWindow(int64_t window)
{
    Display* display = Connection();
    if (!display || window <= 0)
        return false;
    return Guarded(display, [&] {
        XWindowAttributes attributes;
        // A vanished window raises an X error here, so this early return still makes Guarded, and
        // the function, answer false.
        if (!XGetWindowAttributes(display, Window(window), &attributes))
            return;
        XMapRaised(display, Window(window));
        // Source 2: a request on the user's behalf.
        SendToRoot(display, Window(window), "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
    });
}

// The caller must pass the text in lower case already, as just the window's title is converted:
// "chart" finds "Chart Viewer", "Chart" would not.
bool ActivateProcessWindow(uint32_t processId, const std::wstring& titleLowerCase)
{
    Display* display = Connection();
    if (!display)
        return false;
    Window match = 0;
    // The result is not used, since one window vanishing during the walk shouldn't spoil a match
    // found in another.
    Guarded(display, [&] {
        for (Window window : TopLevelWindows(display)) {
            unsigned long pid = 0;
            if (!CardinalProperty(display, window, "_NET_WM_PID", pid) || pid != processId)
                continue;
            const std::wstring title = plat::text::ToLower(TitleOf(display, window));
            if (!title.empty() && title.find(titleLowerCase) != std::wstring::npos) {
                match = window;
                return;
            }
        }
    });
    // Called after the walk, because ActivateWindow takes Guarded's lock itself.
    return match != 0 && ActivateWindow(int64_t(match));
}

} // namespace mfcx::x11
