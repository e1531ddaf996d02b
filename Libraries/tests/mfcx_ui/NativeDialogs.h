// The toolkit's native dialogs (file chooser, message box, print dialog)
// under the tests' display: found by their titles, pictured and answered
// while a modal loop runs.
#pragma once

#include "XvfbEnvironment.h"

#include <wx/timer.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The few calls of the toolkit's native layer the tests use to answer its
// own dialogs (file chooser, message box, print dialog), which have no
// window object of the toolkit's: found by their titles.
extern "C" {
struct SGList {
    void* data;
    SGList* next;
    SGList* prev;
};
SGList* gtk_window_list_toplevels();
const char* gtk_window_get_title(void* window);
int gtk_widget_get_visible(void* widget);
void gtk_dialog_response(void* dialog, int response);
void g_list_free(SGList* list);
void* gtk_widget_get_window(void* widget);
int gdk_window_get_width(void* window);
int gdk_window_get_height(void* window);
void* gdk_pixbuf_get_from_window(void* window, int x, int y, int width, int height);
int gdk_pixbuf_savev(void* pixbuf, const char* filename, const char* type, char** keys, char** values, void** error);
void g_object_unref(void* object);
unsigned long gtk_message_dialog_get_type();
int g_type_check_instance_is_a(void* instance, unsigned long type);
}

namespace mfcx_ui_test {

// The native window's own picture as a PNG picture in the picture folder.
inline bool SaveNativeWindowShot(void* widget, const std::string& name)
{
    void* window = gtk_widget_get_window(widget);
    if (!window)
        return false;
    void* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                              gdk_window_get_height(window));
    if (!pixbuf)
        return false;
    const std::string path = (std::filesystem::path(PictureDir()) / name).string();
    const bool saved = gdk_pixbuf_savev(pixbuf, path.c_str(), "png", nullptr, nullptr, nullptr) != 0;
    g_object_unref(pixbuf);
    return saved;
}

inline constexpr int kGtkAccept = -3;
inline constexpr int kGtkCancel = -6;
inline constexpr int kGtkNo = -9;

// The visible native top-level windows' titles and handles.
inline std::vector<std::pair<std::string, void*>> NativeWindows()
{
    std::vector<std::pair<std::string, void*>> out;
    SGList* list = gtk_window_list_toplevels();
    for (SGList* l = list; l; l = l->next)
        if (gtk_widget_get_visible(l->data)) {
            const char* title = gtk_window_get_title(l->data);
            out.push_back({title ? title : "", l->data});
        }
    g_list_free(list);
    return out;
}

// Steps run one after another while modal loops run: each waits until a
// window whose title contains its text is shown, lets it paint, takes a
// screen shot and answers it.
class CDialogScript : public wxTimer {
public:
    struct SStep {
        std::string title;
        std::string shot; // empty: none
        int response;
        bool messageBoxOnly = false; // only the toolkit's message boxes match
    };
    explicit CDialogScript(std::vector<SStep> steps) : m_steps(std::move(steps)) { Start(100); }
    void Notify() override
    {
        if (m_next >= m_steps.size()) {
            Stop();
            return;
        }
        const SStep& step = m_steps[m_next];
        for (const auto& [title, handle] : NativeWindows()) {
            if (title.find(step.title) == std::string::npos)
                continue;
            if (step.messageBoxOnly && !g_type_check_instance_is_a(handle, gtk_message_dialog_get_type()))
                continue;
            if (++m_seenTicks < 6)
                return; // let it map and paint
            if (!step.shot.empty())
                shotsTaken += SaveNativeWindowShot(handle, step.shot) ? 1 : 0;
            m_seenTicks = 0;
            ++m_next;
            gtk_dialog_response(handle, step.response);
            return;
        }
    }
    size_t Done() const { return m_next; }
    int shotsTaken = 0;

private:
    std::vector<SStep> m_steps;
    size_t m_next = 0;
    int m_seenTicks = 0;
};

} // namespace mfcx_ui_test
