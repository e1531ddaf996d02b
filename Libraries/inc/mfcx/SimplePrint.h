// Simple printing of plain documents. A printer object (CSimplePrinter)
// draws one page into a rectangle and says whether more follow; CSimplePrint
// runs the job around it on a print device: the page setup "General Page
// Setup" (margins and orientation), the printer choice (the print system's
// default printer or its print dialog), the printable area with an optional
// header, footer and "Page %1" line, the page loop, and failures as
// exceptions. CTextPrinter prints a plain text wrapped at the printable
// width.
//
// The print system is installed by the program: the window library's GTK
// printing for real printers, or CPdfPrintSystem, which prints into a PDF
// file (tests, printing to a file).
#pragma once

#include <env/Exception.h>
#include <mfcx/FontDescription.h>
#include <mfcx/PrintPageInfo.h>
#include <plat/gdi/Types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mfcx {

// A device context of a print job, in its logical units.
class CPrintDevice {
public:
    virtual ~CPrintDevice() = default;
    // The page's printable size (HORZRES, VERTRES) and units per inch.
    virtual int32_t HorzRes() const = 0;
    virtual int32_t VertRes() const = 0;
    virtual double UnitsPerInch() const = 0;
    // The job's calls; StartDoc > 0 on success, else a result of the
    // system's table (-3 cancelled, -1 another failure), StartPage and
    // EndPage > 0 on success.
    virtual int StartDoc(const std::wstring& title) = 0;
    virtual int StartPage() = 0;
    virtual int EndPage() = 0;
    virtual int EndDoc() = 0;
    virtual void AbortDoc() = 0;
    // The font drawn with; null is the device's own.
    virtual void SelectFont(const LogFont* font) = 0;
    // tmHeight + tmExternalLeading of the selected font.
    virtual int32_t LineHeight() = 0;
    virtual plat::gdi::Size TextExtent(const std::wstring& text) = 0;
    // Black text on a transparent background.
    virtual void TextOut(int32_t x, int32_t y, const std::wstring& text) = 0;
    // Centred in the rectangle, broken at words.
    virtual void DrawCentred(const plat::gdi::RectL& area, const std::wstring& text) = 0;
};

// Where jobs print: printer defaults, the print dialog, the default printer.
class CPrintSystem {
public:
    enum class EDialog { Ok, Cancelled, Failed };
    virtual ~CPrintSystem() = default;
    virtual bool HasPrinterDefaults() = 0;
    // The default printer's orientation, and setting it for the next job.
    virtual bool IsLandscape() { return m_landscape; }
    virtual void SetLandscape(bool landscape) { m_landscape = landscape; }
    virtual EDialog ShowPrintDialog(const std::wstring& title, std::unique_ptr<CPrintDevice>& device) = 0;
    // Null when the default printer gives no device.
    virtual std::unique_ptr<CPrintDevice> CreateDefaultDevice(const std::wstring& title) = 0;

protected:
    bool m_landscape = false;
};

// Installs the program's print system (kept, not owned); the previous one.
CPrintSystem* SetPrintSystem(CPrintSystem* system);
CPrintSystem* GetPrintSystem();

// True when the print system has printer defaults; otherwise the warning
// that no printer is set up is shown and false returned.
bool PrintersAvailable();
// The warning's text.
std::wstring NoPrinterWarningText();

// A print device on the pages of a PDF document (points, A4). The font is
// the printer's usual 10-point sans serif.
std::unique_ptr<CPrintDevice> CreatePdfPrintDevice(const std::string& utf8Path, bool landscape);

// A print system that prints into a PDF file: it has printer defaults, its
// dialog answers as set (OK by default) and its devices write the file.
class CPdfPrintSystem : public CPrintSystem {
public:
    explicit CPdfPrintSystem(std::string utf8Path) : m_path(std::move(utf8Path)) {}
    bool HasPrinterDefaults() override { return m_havePrinter; }
    EDialog ShowPrintDialog(const std::wstring& title, std::unique_ptr<CPrintDevice>& device) override;
    std::unique_ptr<CPrintDevice> CreateDefaultDevice(const std::wstring& title) override;

    void SetHavePrinter(bool have) { m_havePrinter = have; }
    void SetDialogAnswer(EDialog answer) { m_answer = answer; }
    int DialogsShown() const { return m_dialogs; }

private:
    std::string m_path;
    bool m_havePrinter = true;
    EDialog m_answer = EDialog::Ok;
    int m_dialogs = 0;
};

class CSimplePrinter {
public:
    // The printable area (device units) and the single-page flag.
    struct SPageInfo {
        plat::gdi::RectL printable;
        bool singlePage = false;
    };
    virtual ~CSimplePrinter() = default;
    // Draws the next page into the area.
    virtual void PrintPage(CPrintDevice& dc, const plat::gdi::RectL& area, bool) = 0;
    // Null: the device's own font.
    virtual const LogFont* GetLogFont(CPrintDevice&) { return nullptr; }
    virtual void BeginPrinting(const SPageInfo&) {}
    virtual void EndPrinting() {}
    virtual bool HasMorePages() { return false; }
};

class CTextPrinter : public CSimplePrinter {
public:
    // The text cut at line feeds, empty lines left out.
    explicit CTextPrinter(const std::wstring& text);
    void PrintPage(CPrintDevice& dc, const plat::gdi::RectL& area, bool) override;
    void BeginPrinting(const SPageInfo&) override { m_nextLine = 0; }
    bool HasMorePages() override { return m_nextLine < int32_t(m_lines.size()); }

    const std::vector<std::wstring>& GetLines() const { return m_lines; }

private:
    std::vector<std::wstring> m_lines;
    int32_t m_nextLine = 0;
};

class CSimplePrintProcessor {
public:
    CSimplePrintProcessor(CSimplePrinter& printer, std::wstring title, bool singlePage);
    void SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetHeader(std::wstring header) { m_header = std::move(header); }
    void SetFooter(std::wstring footer) { m_footer = std::move(footer); }
    // The layout of the device's page.
    void PrepareLayout(CPrintDevice& dc);
    const plat::gdi::RectL& GetPrintable() const { return m_printable; }
    const plat::gdi::RectL& GetHeaderArea() const { return m_headerArea; }
    const plat::gdi::RectL& GetFooterArea() const { return m_footerArea; }
    void GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;

protected:
    void PrintPageOf(CPrintDevice& dc, int page);

    CSimplePrinter& m_printer;
    std::wstring m_title;
    bool m_singlePage;
    std::wstring m_footer;
    std::wstring m_header;
    std::wstring m_pageFormat;
    int32_t m_left = 1000, m_top = 200, m_right = 200, m_bottom = 200;
    plat::gdi::RectL m_printable, m_headerArea, m_footerArea;
};

class CSimplePrint : public CSimplePrintProcessor {
public:
    class CExceptionCancelled : public env::CExceptionUser {
    public:
        using env::CExceptionUser::CExceptionUser;
    };

    CSimplePrint(CSimplePrinter& printer, std::wstring title, bool singlePage);
    // Runs the job. Returns when it completed or when the print dialog was
    // cancelled or could not be shown; throws otherwise.
    void Print(bool showDialog);
    CPrintPageInfo& GetPageSetup() { return m_pageSetup; }

private:
    CPrintPageInfo m_pageSetup;
};

// The StartDoc result's text.
std::wstring StartDocResultText(int result);

} // namespace mfcx
