#include <mfcx/NonClientMetrics.h>

#include <mfcx/XFont.h>

#include <wx/app.h>
#include <wx/settings.h>

namespace winx {

namespace {

void TakeMetric(wxSystemMetric which, int32_t& value)
{
    const int v = wxSystemSettings::GetMetric(which);
    if (v > 0)
        value = v;
}

} // namespace

bool GetNonClientMetrics(NonClientMetrics& metrics)
{
    metrics = NonClientMetrics{};
    const mfcx::LogFont fixed = mfcx::CFontDescription::DefaultDescription();
    metrics.captionFont = metrics.smallCaptionFont = metrics.menuFont = metrics.statusFont = metrics.messageFont =
        fixed;
    metrics.captionFont.weight = 700;
    if (!wxTheApp || !wxTheApp->IsGUI())
        return false;
    TakeMetric(wxSYS_BORDER_X, metrics.borderWidth);
    TakeMetric(wxSYS_VSCROLL_X, metrics.scrollWidth);
    TakeMetric(wxSYS_HSCROLL_Y, metrics.scrollHeight);
    TakeMetric(wxSYS_CAPTION_Y, metrics.captionHeight);
    TakeMetric(wxSYS_MENU_Y, metrics.menuHeight);
    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (gui.IsOk()) {
        const mfcx::LogFont font = mfcx::LogFontFromWxFont(gui);
        metrics.smallCaptionFont = metrics.menuFont = metrics.statusFont = metrics.messageFont = font;
        metrics.captionFont = font;
        metrics.captionFont.weight = 700;
    }
    return true;
}

} // namespace winx
