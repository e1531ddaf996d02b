/*
 * Prints a document page by page through an abstract print device, and supplies a device that
 * writes PDF pages and a printer for plain text. CSimplePrint::Print drives the job: it gets a
 * device from the print system, starts the document, lays out the areas, then lets the
 * CSimplePrinter draw each page's body before the header and footer are added. The layout needs
 * the device's resolution and font metrics, so it is worked out anew for each job. Failures leave
 * Print as exceptions, whereas a declined print dialog simply ends it.
 */
#include <mfcx/SimplePrint.h>

#include <env/ContextScope.h>
#include <mfcx/MessageBox.h>
#include <plat/LocaleNumberFormat.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Font.h>
#include <plat/gdi/Graphics.h>
#include <winx/ErrorText.h>

#include <algorithm>
#include <cerrno>

namespace mfcx {

namespace {

constexpr const wchar_t* kPrintUnit = L"SimplePrint.cpp";
constexpr const wchar_t* kProcessorUnit = L"SimplePrintProcessor.cpp";
constexpr int kPrintingLine = 80;
constexpr int kNoApplicationLine = 93;
constexpr int kNoPrinterLine = 122;
constexpr int kStartingLine = 140;
constexpr int kFailedToPrintLine = 142;
constexpr int kCancelledLine = 144;
constexpr int kStartDocFailedLine = 145;
constexpr int kPageLine = 150;
constexpr int kStartPageLine = 160;
constexpr int kEndPageLine = 168;
constexpr int kEndDocLine = 172;
constexpr int kResultTextLine = 180;
constexpr int kPageFormatLine = 40;

// A closing line feed counts as one more line: "a\n" gives 2.
int LineCount(const std::wstring& text)
{
    return text.empty() ? 0 : 1 + int(std::count(text.begin(), text.end(), L'\n'));
}

int32_t HimetricToDevice(int32_t hundredthsOfMm, double unitsPerInch)
{
    // The cast cuts towards zero, so half a unit is added away from zero to round. At 72 units per
    // inch, 1500 gives 42.52, then 43.02, and so 43.
    return int32_t(double(hundredthsOfMm) * unitsPerInch / 2540.0 + (hundredthsOfMm >= 0 ? 0.5 : -0.5));
}

// A print device on the pages of a PDF document, drawn through the drawing
// surface (points).
class CPdfPrintDevice : public CPrintDevice {
public:
    // The page is A4 in points, 595 by 842, with the sides swapped for landscape.
    CPdfPrintDevice(std::string path, bool landscape)
        : m_path(std::move(path)), m_width(landscape ? 842 : 595), m_height(landscape ? 595 : 842)
    {
    }
    int32_t HorzRes() const override { return m_width; }
    int32_t VertRes() const override { return m_height; }
    double UnitsPerInch() const override { return 72.0; }
    int StartDoc(const std::wstring&) override
    {
        m_dc = plat::gdi::DeviceContext::CreatePdf(m_path, m_width, m_height);
        if (!m_dc) {
            // Print reads errno after a failed StartDoc to build its message, so a reason is set
            // here.
            errno = EIO;
            return -1;
        }
        return 1;
    }
    int StartPage() override
    {
        if (!m_dc || m_dc->IsClosed())
            return 0;
        // Each page gets its own drawing surface. While there is none, TextOut and DrawCentred do
        // nothing.
        m_graphics = std::make_unique<plat::gdi::Graphics>(*m_dc);
        m_graphics->SetTextRenderingHint(plat::gdi::TextRenderingHint::AntiAlias);
        return 1;
    }
    int EndPage() override
    {
        if (!m_graphics)
            return 0;
        // The drawing surface is released before the context ends the page it draws on.
        m_graphics.reset();
        return m_dc->EndPage() == plat::gdi::Status::Ok ? 1 : 0;
    }
    int EndDoc() override
    {
        if (!m_dc)
            return 0;
        // The page started by the last EndPage stays empty and is not
        // written.
        return m_dc->Close() == plat::gdi::Status::Ok ? 1 : 0;
    }
    void AbortDoc() override
    {
        m_graphics.reset();
        if (m_dc)
            m_dc->Close();
    }
    void SelectFont(const LogFont* font) override
    {
        // Null, an empty face name or a zero height selects the device font. The sign of the
        // height is ignored, and weights from 600 up become bold.
        if (font && !font->faceName.empty() && font->height != 0)
            m_font = std::make_unique<plat::gdi::Font>(font->faceName, float(std::abs(font->height)),
                                                       font->weight >= 600 ? plat::gdi::FontStyleBold
                                                                           : plat::gdi::FontStyleRegular,
                                                       plat::gdi::Unit::Pixel);
        else
            m_font.reset();
    }
    // The sample has a capital and a descender, so the height covers both.
    int32_t LineHeight() override { return TextExtent(L"Ag").Height; }
    plat::gdi::Size TextExtent(const std::wstring& text) override
    {
        plat::gdi::RectF box;
        plat::gdi::StringFormat format;
        format.SetFormatFlags(plat::gdi::StringFormatFlagsNoWrap);
        // An empty text is measured as a space to get a usable line height, but its width is
        // reported as 0.
        Measurer().MeasureString(text.empty() ? L" " : text, Font(), plat::gdi::RectF{}, &format, box);
        // Sizes are rounded up so that text is not reported narrower than it is: 10.2 gives 11.
        return {text.empty() ? 0 : int32_t(box.Width + 0.999f), int32_t(box.Height + 0.999f)};
    }
    void TextOut(int32_t x, int32_t y, const std::wstring& text) override
    {
        if (!m_graphics)
            return;
        plat::gdi::StringFormat format;
        format.SetFormatFlags(plat::gdi::StringFormatFlagsNoWrap);
        m_graphics->DrawString(text, Font(), plat::gdi::PointF{float(x), float(y)}, &format,
                               plat::gdi::SolidBrush(0xFF000000));
    }
    void DrawCentred(const plat::gdi::RectL& area, const std::wstring& text) override
    {
        if (!m_graphics)
            return;
        plat::gdi::StringFormat format;
        format.SetAlignment(plat::gdi::StringAlignment::Center);
        m_graphics->DrawString(text, Font(),
                               plat::gdi::RectF{float(area.left), float(area.top), float(area.right - area.left),
                                                float(area.bottom - area.top)},
                               &format, plat::gdi::SolidBrush(0xFF000000));
    }

private:
    const plat::gdi::Font& Font()
    {
        static const plat::gdi::Font deviceFont(L"Arial", 10.0f, plat::gdi::FontStyleRegular, plat::gdi::Unit::Pixel);
        return m_font ? *m_font : deviceFont;
    }
    // PrepareLayout measures text before the first StartPage, when no page surface exists. A tiny
    // image then serves for measuring and is kept for later calls.
    plat::gdi::Graphics& Measurer()
    {
        if (m_graphics)
            return *m_graphics;
        if (!m_scratch) {
            m_scratchDc = plat::gdi::DeviceContext::CreateImage(4, 4);
            m_scratch = std::make_unique<plat::gdi::Graphics>(*m_scratchDc);
        }
        return *m_scratch;
    }

    std::string m_path;
    int32_t m_width, m_height;
    // Declared before m_graphics so that it is destroyed after it; the scratch pair below keeps
    // the same order.
    std::unique_ptr<plat::gdi::DeviceContext> m_dc;
    std::unique_ptr<plat::gdi::Graphics> m_graphics;
    std::unique_ptr<plat::gdi::DeviceContext> m_scratchDc;
    std::unique_ptr<plat::gdi::Graphics> m_scratch;
    std::unique_ptr<plat::gdi::Font> m_font;
};

} // namespace

std::unique_ptr<CPrintDevice> CreatePdfPrintDevice(const std::string& utf8Path, bool landscape)
{
    return std::make_unique<CPdfPrintDevice>(utf8Path, landscape);
}

// Shows nothing: it counts the call and returns the preset answer, creating a device only when
// that answer is Ok.
CPrintSystem::EDialog CPdfPrintSystem::ShowPrintDialog(const std::wstring&, std::unique_ptr<CPrintDevice>& device)
{
    ++m_dialogs;
    if (m_answer == EDialog::Ok)
        device = CreatePdfPrintDevice(m_path, m_landscape);
    return m_answer;
}

std::unique_ptr<CPrintDevice> CPdfPrintSystem::CreateDefaultDevice(const std::wstring&)
{
    // Print turns a null device into its "No printer found" exception.
    if (!m_havePrinter)
        return nullptr;
    return CreatePdfPrintDevice(m_path, m_landscape);
}

std::wstring StartDocResultText(int result)
{
    switch (result) {
    case -1: return env::TranslateText(L"An error occurred", kPrintUnit, kResultTextLine);
    case -2: return env::TranslateText(L"Printing was abandoned", kPrintUnit, kResultTextLine + 1);
    case -3: return env::TranslateText(L"Printing was cancelled", kPrintUnit, kResultTextLine + 2);
    case -4:
        return env::TranslateText(L"There was not enough disk space to complete printing", kPrintUnit,
                                  kResultTextLine + 3);
    case -5:
        return env::TranslateText(L"There was not enough memory to complete printing", kPrintUnit,
                                  kResultTextLine + 4);
    // Also covers 0, which Print treats as a failed start too.
    default: return env::TranslateText(L"There was an unrecognised error", kPrintUnit, kResultTextLine + 5);
    }
}

// ---- the text printer ----

CTextPrinter::CTextPrinter(const std::wstring& text)
{
    size_t start = 0;
    while (start <= text.size()) {
        const size_t feed = text.find(L'\n', start);
        const size_t end = feed == std::wstring::npos ? text.size() : feed;
        // Empty lines are skipped: "a\n\nb" gives "a" and "b". With "\r\n" endings a blank line
        // still holds its "\r", so it is kept and takes up a line on the page.
        if (end > start)
            m_lines.push_back(text.substr(start, end - start));
        if (feed == std::wstring::npos)
            break;
        start = feed + 1;
    }
}

// Continues at m_nextLine, which carries over from page to page, and stops when the lines or the
// area run out.
void CTextPrinter::PrintPage(CPrintDevice& dc, const plat::gdi::RectL& area, bool)
{
    const int32_t width = area.right - area.left;
    int32_t y = area.top;
    while (m_nextLine < int32_t(m_lines.size()) && y < area.bottom) {
        std::wstring line = m_lines[size_t(m_nextLine)];
        // Carriage returns go before measuring, so they add no width.
        line.erase(std::remove(line.begin(), line.end(), L'\r'), line.end());
        const plat::gdi::Size extent = dc.TextExtent(line);
        std::vector<std::wstring> pieces;
        if (extent.Width > width) {
            std::wstring rest = line;
            while (!rest.empty()) {
                // The longest run that fits, at least one character.
                size_t lo = 1, hi = rest.size();
                // Binary search for the longest piece that fits. Starting at 1 guarantees progress
                // even where a single character is wider than the area.
                while (lo < hi) {
                    // Rounds up, since lo = mid must move forward: with lo 1 and hi 2, rounding
                    // down would give 1 again and never end.
                    const size_t mid = (lo + hi + 1) / 2;
                    if (dc.TextExtent(rest.substr(0, mid)).Width <= width)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                pieces.push_back(rest.substr(0, lo));
                rest.erase(0, lo);
            }
        } else {
            pieces.push_back(line);
        }
        // At least 1, so that y advances even if the device reports no height.
        const int32_t lineHeight = std::max<int32_t>(extent.Height, 1);
        // A wrapped line moves to the next page as a whole. With the bottom at 100, y at 90 and a
        // height of 12, 102 is too far. The first line of a page is printed regardless, or a line
        // taller than the page would be put off forever.
        if (y + lineHeight * int32_t(pieces.size()) >= area.bottom && y != area.top)
            break; // kept for the next page
        for (const std::wstring& piece : pieces) {
            dc.TextOut(area.left, y, piece);
            y += lineHeight;
        }
        ++m_nextLine;
    }
}

// ---- the job ----

CSimplePrintProcessor::CSimplePrintProcessor(CSimplePrinter& printer, std::wstring title, bool singlePage)
    : m_printer(printer), m_title(std::move(title)), m_singlePage(singlePage),
      m_pageFormat(env::TranslateText(L"Page %1", kProcessorUnit, kPageFormatLine))
{
}

void CSimplePrintProcessor::SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void CSimplePrintProcessor::GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const
{
    left = m_left;
    top = m_top;
    right = m_right;
    bottom = m_bottom;
}

// Turns the margins into device units and takes the header and footer lines out of the body area.
// Needs the margins, header and footer to be set beforehand.
void CSimplePrintProcessor::PrepareLayout(CPrintDevice& dc)
{
    const double perInch = dc.UnitsPerInch();
    const int32_t right = HimetricToDevice(m_right, perInch), bottom = HimetricToDevice(m_bottom, perInch);
    int32_t left = HimetricToDevice(m_left, perInch), top = HimetricToDevice(m_top, perInch);
    int32_t bottomMargin = bottom;
    const int headerLines = LineCount(m_header);
    // A job of several pages needs one more footer line for the page number.
    const int footerLines = LineCount(m_footer) + (m_singlePage ? 0 : 1);
    int32_t lineHeight = 0;
    if (headerLines || footerLines) {
        if (const LogFont* font = m_printer.GetLogFont(dc)) {
            LogFont upright = *font;
            // Header and footer are laid out upright even if the printer's own font is rotated.
            // The change is made on a copy, so that font stays as it was.
            upright.escapement = upright.orientation = 0;
            dc.SelectFont(&upright);
        }
        lineHeight = dc.LineHeight();
        top += lineHeight * headerLines;
        bottomMargin += lineHeight * footerLines;
        dc.SelectFont(nullptr);
    }
    // With a top margin of 72, two header lines and a line height of 12, the body starts at 96 and
    // the header area runs from 72 to 96. Without header and footer lines both areas have no
    // height.
    m_printable = {left, top, dc.HorzRes() - right, dc.VertRes() - bottomMargin};
    m_headerArea = m_printable;
    m_headerArea.top = m_printable.top - lineHeight * headerLines;
    m_headerArea.bottom = m_printable.top;
    m_footerArea = {m_printable.left, m_printable.bottom, m_printable.right,
                    m_printable.bottom + lineHeight * footerLines};
}

void CSimplePrintProcessor::PrintPageOf(CPrintDevice& dc, int page)
{
    // The body is drawn first, with whatever font the printer selects; the upright font is chosen
    // afterwards for header and footer.
    m_printer.PrintPage(dc, m_printable, true);
    const LogFont* font = m_printer.GetLogFont(dc);
    LogFont upright;
    if (font) {
        upright = *font;
        upright.escapement = upright.orientation = 0;
        dc.SelectFont(&upright);
    }
    if (!m_header.empty())
        dc.DrawCentred(m_headerArea, m_header);
    std::wstring footer = m_footer;
    if (!m_singlePage) {
        std::wstring pageLine;
        FormatString1(pageLine, m_pageFormat, plat::locale::FormatIntegerForLocale(page));
        // The break puts the number on a line of its own, which matches the extra line
        // PrepareLayout reserved.
        if (!footer.empty())
            footer += L"\r\n";
        footer += pageLine;
    }
    if (!footer.empty())
        dc.DrawCentred(m_footerArea, footer);
    dc.SelectFont(nullptr);
}

CSimplePrint::CSimplePrint(CSimplePrinter& printer, std::wstring title, bool singlePage)
    : CSimplePrintProcessor(printer, std::move(title), singlePage), m_pageSetup(L"General Page Setup")
{
    // Loads the stored margins and takes over the printer's orientation. Without a usable printer
    // this already shows the warning box.
    m_pageSetup.UpdateFromPrinter();
}

void CSimplePrint::Print(bool showDialog)
{
    env::CContextScope printing(L"Printing ", m_title, kPrintUnit, kPrintingLine);
    CPrintSystem* system = GetPrintSystem();
    if (!system)
        throw env::CExceptionUser(L"No application found", L"", kPrintUnit, kNoApplicationLine);

    // Set before a device is created, so that the device can follow the orientation.
    m_pageSetup.ApplyOrientation(false);
    int32_t l, t, r, b;
    m_pageSetup.GetMargins(l, t, r, b);
    SetMargins(l, t, r, b);

    std::unique_ptr<CPrintDevice> dc;
    if (showDialog) {
        // The dialog path returns without an exception when there are no printer defaults or the
        // dialog yields no device. The path without a dialog warns or throws instead.
        if (!system->HasPrinterDefaults())
            return;
        if (system->ShowPrintDialog(m_title, dc) != CPrintSystem::EDialog::Ok || !dc)
            return;
    } else {
        if (PrintersAvailable())
            dc = system->CreateDefaultDevice(m_title);
        if (!dc)
            throw env::CExceptionUser(L"No printer found", L"", kPrintUnit, kNoPrinterLine);
    }

    // Cleared so that an older error is not reported as the reason for a failed start.
    errno = 0;
    const int started = dc->StartDoc(m_title);
    if (started < 1) {
        // Saved at once, because the calls that build the message may change errno.
        const int lastError = errno;
        env::CContextScope starting(L"Starting print", L"", kPrintUnit, kStartingLine);
        const std::wstring problem = env::TranslateText(L"Failed to print", kPrintUnit, kFailedToPrintLine) +
                                     L"\n\n" + StartDocResultText(started) + L".\n\n" +
                                     winx::GetErrorText(uint32_t(lastError));
        const std::wstring detail = env::FormatNamedValue(L"nStartDocRet", env::IntToString(started));
        // A cancelled job gets its own exception type, so callers can tell it from a failure. -3
        // counts as cancelled by itself, -2 only together with one of the listed error codes.
        if (started == -3 || (started == -2 && (lastError == 63 || lastError == 1223 || lastError == ECANCELED)))
            throw CExceptionCancelled(problem, detail, kPrintUnit, kCancelledLine);
        throw env::CExceptionUser(problem, detail, kPrintUnit, kStartDocFailedLine);
    }

    // Must precede BeginPrinting, which is given the body area worked out here.
    PrepareLayout(*dc);
    m_printer.BeginPrinting({m_printable, m_singlePage});
    for (int page = 1;; ++page) {
        env::CContextScope pageScope(L"Printing page ", plat::locale::FormatIntegerForLocale(page), kPrintUnit,
                                     kPageLine);
        if (dc->StartPage() < 1) {
            // The error text is fetched before AbortDoc, which could replace the last error; the
            // EndPage branch keeps the same order.
            const std::wstring why = winx::GetLastErrorText();
            dc->AbortDoc();
            throw env::CExceptionUser(L"Failed to complete printing", L"StartPage " + why, kPrintUnit,
                                      kStartPageLine);
        }
        PrintPageOf(*dc, page);
        if (dc->EndPage() <= 0) {
            const std::wstring why = winx::GetLastErrorText();
            dc->AbortDoc();
            throw env::CExceptionUser(L"Failed to complete printing", L"EndPage " + why, kPrintUnit, kEndPageLine);
        }
        // Asked after the page is drawn, so at least one page is printed even for an empty
        // document. The page limit ends the job after page 65534.
        if (m_singlePage || !m_printer.HasMorePages() || page + 1 >= 65535)
            break;
    }
    // A document the spooler did not take is a failure, not a printed job.
    if (dc->EndDoc() <= 0) {
        const std::wstring why = winx::GetLastErrorText();
        throw env::CExceptionUser(L"Failed to complete printing", L"EndDoc " + why, kPrintUnit, kEndDocLine);
    }
    // Reached only once the device has accepted the end of the document; a failure above leaves by
    // exception and skips this call.
    m_printer.EndPrinting();
}

} // namespace mfcx
