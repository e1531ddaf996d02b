/*
 * Prints by drawing a job into a temporary PDF and handing that file to the lp command. The
 * printer and orientation come from the toolkit's print dialog, or from lpstat's default
 * destination and the stored landscape setting. Either way the caller gets a device that forwards
 * drawing calls to a PDF device; EndDoc does the spooling and the destructor removes the file.
 */
#include <mfcx/ToolkitPrintSystem.h>

#include <plat/Process.h>
#include <plat/Text.h>

#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/printdlg.h>

#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace mfcx {

namespace {

// A job drawn into a temporary PDF document that the spooler gets at its
// end; the file goes once it is handed over or the job is abandoned.
class CSpooledPrintDevice : public CPrintDevice {
public:
    CSpooledPrintDevice(std::string printer, const std::wstring& title, bool landscape)
        : m_printer(std::move(printer)), m_title(plat::text::ToUtf8(title))
    {
        std::error_code ec;
        const auto dir = std::filesystem::temp_directory_path(ec);
        // The process id keeps programs apart and the counter keeps jobs within one program apart,
        // as in qv-print-812-1.pdf and qv-print-812-2.pdf.
        m_path = (dir / ("qv-print-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count) + ".pdf")).string();
        m_pdf = CreatePdfPrintDevice(m_path, landscape);
    }
    // Runs for finished and abandoned jobs alike; the error code overload keeps a file that cannot
    // be removed from throwing here.
    ~CSpooledPrintDevice() override
    {
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
    int32_t HorzRes() const override { return m_pdf->HorzRes(); }
    int32_t VertRes() const override { return m_pdf->VertRes(); }
    double UnitsPerInch() const override { return m_pdf->UnitsPerInch(); }
    int StartDoc(const std::wstring& title) override { return m_pdf->StartDoc(title); }
    int StartPage() override { return m_pdf->StartPage(); }
    int EndPage() override { return m_pdf->EndPage(); }
    int EndDoc() override
    {
        // The PDF must be complete before lp reads it; if finishing it fails, nothing is spooled.
        if (m_pdf->EndDoc() <= 0)
            return 0;
        plat::proc::StartInfo info;
        info.program = "lp";
        info.searchPath = true;
        info.captureOutput = true;
        // With no printer named, -d is left out and lp picks its own default. For printer office
        // and title Report the call is lp -d office -t Report -- and the path; the double dash
        // ends the options.
        if (!m_printer.empty())
            info.arguments = {"-d", m_printer};
        info.arguments.insert(info.arguments.end(), {"-t", m_title, "--", m_path});
        try {
            auto process = plat::proc::CProcess::Start(info);
            // The output is drained before the wait, since a child blocked on a full pipe would
            // never exit.
            process.ReadAllOutput();
            const auto code = process.Wait();
            // A missing exit code counts as failure like a non-zero one; both leave EIO in errno,
            // while a process error leaves its own code there.
            if (code && *code == 0)
                return 1;
            errno = EIO;
        } catch (const plat::proc::CProcessError& e) {
            errno = e.Error();
        }
        return 0;
    }
    void AbortDoc() override { m_pdf->AbortDoc(); }
    void SelectFont(const LogFont* font) override { m_pdf->SelectFont(font); }
    int32_t LineHeight() override { return m_pdf->LineHeight(); }
    plat::gdi::Size TextExtent(const std::wstring& text) override { return m_pdf->TextExtent(text); }
    void TextOut(int32_t x, int32_t y, const std::wstring& text) override { m_pdf->TextOut(x, y, text); }
    void DrawCentred(const plat::gdi::RectL& area, const std::wstring& text) override
    {
        m_pdf->DrawCentred(area, text);
    }

private:
    static inline int s_count = 0;
    std::string m_printer;
    std::string m_title;
    std::string m_path;
    std::unique_ptr<CPrintDevice> m_pdf;
};

} // namespace

std::string CToolkitPrintSystem::DefaultDestination()
{
    plat::proc::StartInfo info;
    info.program = "lpstat";
    info.arguments = {"-d"};
    info.searchPath = true;
    info.captureOutput = true;
    try {
        auto process = plat::proc::CProcess::Start(info);
        const std::string out = process.ReadAllOutput();
        const auto code = process.Wait();
        // "system default destination: NAME"
        const std::string key = "destination: ";
        const size_t at = out.find(key);
        // A reply ending in "destination: office" gives office. When no default is set, lpstat's
        // reply lacks the key and the result is empty, as it is after a failed run.
        if (!code || *code != 0 || at == std::string::npos)
            return {};
        std::string name = out.substr(at + key.size());
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' '))
            name.pop_back();
        return name;
    } catch (const plat::proc::CProcessError&) {
        return {};
    }
}

bool CToolkitPrintSystem::HasPrinterDefaults() { return !DefaultDestination().empty(); }

CPrintSystem::EDialog CToolkitPrintSystem::ShowPrintDialog(const std::wstring& title,
                                                          std::unique_ptr<CPrintDevice>& device)
{
    wxPrintDialogData data;
    // The whole document: no selection, no page numbers.
    data.EnableSelection(false);
    data.EnablePageNumbers(false);
    data.SetAllPages(true);
    data.SetMinPage(1);
    data.SetMaxPage(65534);
    data.SetFromPage(1);
    data.SetToPage(65534);
    data.GetPrintData().SetOrientation(m_landscape ? wxLANDSCAPE : wxPORTRAIT);
    wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxPrintDialog dialog(owner, &data);
    const int result = dialog.ShowModal();
    if (result != wxID_OK)
        return EDialog::Cancelled;
    const wxPrintData& chosen = dialog.GetPrintDialogData().GetPrintData();
    // The device is set only on OK; the orientation chosen goes to this job and leaves m_landscape
    // as it was.
    device = std::make_unique<CSpooledPrintDevice>(chosen.GetPrinterName().ToStdString(), title,
                                                   chosen.GetOrientation() == wxLANDSCAPE);
    return EDialog::Ok;
}

std::unique_ptr<CPrintDevice> CToolkitPrintSystem::CreateDefaultDevice(const std::wstring& title)
{
    const std::string printer = DefaultDestination();
    // Without a default printer there is no device, so callers must expect null.
    if (printer.empty())
        return nullptr;
    return std::make_unique<CSpooledPrintDevice>(printer, title, m_landscape);
}

void CToolkitPrintSystem::Install()
{
    static CToolkitPrintSystem system;
    SetPrintSystem(&system);
}

} // namespace mfcx
