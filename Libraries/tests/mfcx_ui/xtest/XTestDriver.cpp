/*
 * Finds, inspects and clicks the windows of other processes over an X connection of its own. The
 * constructor opens that connection and looks up the test extension's functions; the other methods
 * work from this shared state. Window ids from WindowsOf feed TitleOf, IconSizesOf and Resize,
 * while its positions, the points given to Click and the pixels of ReadScreen share the root
 * window's coordinates. Without a display the queries return empty results and the actions do
 * nothing; only Click needs the extension as well.
 */
#include "XTestDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace mfcx_ui_test {

namespace {

using FakeButton = int (*)(Display*, unsigned int, int, unsigned long);
using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);

// Flushing only sends an event, so this pause gives the program under test time to act on it. A
// plain click pauses three times (180 ms), one with Control five times (300 ms).
void Settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

} // namespace

struct CXTestDriver::SImpl {
    Display* display = nullptr;
    void* library = nullptr;
    FakeButton button = nullptr;
    FakeMotion motion = nullptr;
    FakeKey key = nullptr;
};

CXTestDriver::CXTestDriver() : m_impl(new SImpl)
{
    m_impl->display = XOpenDisplay(nullptr);
    // A missing library is no error here: the function pointers stay null and IsUsable returns
    // false.
    m_impl->library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (m_impl->library) {
        m_impl->button = reinterpret_cast<FakeButton>(dlsym(m_impl->library, "XTestFakeButtonEvent"));
        m_impl->motion = reinterpret_cast<FakeMotion>(dlsym(m_impl->library, "XTestFakeMotionEvent"));
        m_impl->key = reinterpret_cast<FakeKey>(dlsym(m_impl->library, "XTestFakeKeyEvent"));
    }
}

CXTestDriver::~CXTestDriver()
{
    // The display closes before the library is unloaded, since the extension can leave a close
    // hook in the connection whose code lives in that library.
    if (m_impl->display)
        XCloseDisplay(m_impl->display);
    if (m_impl->library)
        dlclose(m_impl->library);
    delete m_impl;
}

bool CXTestDriver::IsUsable() const
{
    return m_impl->display && m_impl->button && m_impl->motion && m_impl->key;
}

std::vector<SWindowBox> CXTestDriver::WindowsOf(pid_t process, int minSize) const
{
    std::vector<SWindowBox> boxes;
    Display* display = m_impl->display;
    if (!display)
        return boxes;
    // True asks for an existing atom only. None means no client has ever named this property, so
    // no window can carry it.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Window root = DefaultRootWindow(display), rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (pidAtom == 0 || !XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return boxes;
    for (unsigned int i = 0; i < count; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Asks for one 32-bit item. A window without the property succeeds with null data and is
        // skipped.
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) != Success || !data)
            continue;
        // Xlib hands format 32 items over as longs, whatever the size of a long, hence the cast.
        const unsigned long pid = items ? *reinterpret_cast<unsigned long*>(data) : 0;
        XFree(data);
        XWindowAttributes attributes;
        // Unmapped windows and small helper windows drop out here; both sides must reach minSize.
        if (pid != static_cast<unsigned long>(process) || !XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable || attributes.width < minSize || attributes.height < minSize)
            continue;
        boxes.push_back({int64_t(children[i]), attributes.x, attributes.y, attributes.width, attributes.height});
    }
    if (children)
        XFree(children);
    // Ordered by area, not by one side: 300 x 200 (60000) comes before 400 x 100 (40000).
    std::sort(boxes.begin(), boxes.end(),
              [](const SWindowBox& a, const SWindowBox& b) { return a.width * a.height > b.width * b.height; });
    return boxes;
}

std::string CXTestDriver::TitleOf(int64_t window) const
{
    char* name = nullptr;
    if (!m_impl->display || !XFetchName(m_impl->display, Window(window), &name) || !name)
        return {};
    std::string title(name);
    XFree(name);
    return title;
}

std::vector<std::pair<int, int>> CXTestDriver::IconSizesOf(int64_t window) const
{
    std::vector<std::pair<int, int>> sizes;
    if (!m_impl->display)
        return sizes;
    const Atom iconAtom = XInternAtom(m_impl->display, "_NET_WM_ICON", True);
    if (iconAtom == None)
        return sizes;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 4 MiB of icon data is read.
    if (XGetWindowProperty(m_impl->display, Window(window), iconAtom, 0, 1L << 20, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) != Success ||
        !data)
        return sizes;
    // Each image: its width and height, then width x height pixels (format
    // 32 items are longs in the client's memory).
    const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
    // With a 16 x 16 image first, at moves from 0 to 2 + 256 = 258, where the next width stands.
    for (unsigned long at = 0; format == 32 && at + 2 <= items;) {
        const unsigned long width = values[at], height = values[at + 1];
        // An empty image or one claiming more pixels than remain ends the walk, keeping the sizes
        // found so far. The loop condition keeps the subtraction from wrapping.
        if (width == 0 || height == 0 || width * height > items - at - 2)
            break;
        sizes.emplace_back(int(width), int(height));
        at += 2 + width * height;
    }
    XFree(data);
    return sizes;
}

void CXTestDriver::Resize(int64_t window, int width, int height)
{
    if (!m_impl->display)
        return;
    XResizeWindow(m_impl->display, Window(window), unsigned(width), unsigned(height));
    // Waits until the server has handled the resize, so the pause that follows is left to the
    // program.
    XSync(m_impl->display, False);
    Settle();
}

void CXTestDriver::Click(int x, int y, bool control)
{
    if (!IsUsable())
        return;
    Display* display = m_impl->display;
    // The extension takes keycodes, which depend on the server's keyboard mapping, so the keysym
    // is translated first.
    const unsigned int ctrl = XKeysymToKeycode(display, XK_Control_L);
    // Screen -1 means the one the pointer is on. The pointer must arrive before the press, because
    // a button event carries no position of its own.
    m_impl->motion(display, -1, x, y, CurrentTime);
    XFlush(display);
    Settle();
    if (control) {
        m_impl->key(display, ctrl, True, CurrentTime);
        XFlush(display);
        Settle();
    }
    m_impl->button(display, 1, True, CurrentTime);
    XFlush(display);
    Settle();
    m_impl->button(display, 1, False, CurrentTime);
    XFlush(display);
    // Control is let go after the button, so the whole click carries it, and it must be let go or
    // later clicks would carry it too.
    if (control) {
        Settle();
        m_impl->key(display, ctrl, False, CurrentTime);
        XFlush(display);
    }
    Settle();
}

std::vector<unsigned char> CXTestDriver::ReadScreen(int& width, int& height) const
{
    std::vector<unsigned char> pixels;
    Display* display = m_impl->display;
    // Zeroed before the early returns, so a failed read reports 0 x 0 along with the empty vector.
    width = height = 0;
    if (!display)
        return pixels;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes))
        return pixels;
    XImage* image = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return pixels;
    width = attributes.width;
    height = attributes.height;
    pixels.reserve(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each mask keeps one colour and the shift brings it down to a byte: 0xFF8040 gives
            // 255, 128, 64.
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> 16));
            pixels.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> 8));
            pixels.push_back(static_cast<unsigned char>(pixel & image->blue_mask));
        }
    XDestroyImage(image);
    return pixels;
}

} // namespace mfcx_ui_test
