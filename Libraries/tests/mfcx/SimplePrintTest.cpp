/*
 * Prints text through a replaceable print system and checks the layout, the page setup, the error
 * texts and a real PDF. Message boxes and the print system are process-wide, so each test installs
 * its own and puts the previous one back. On the cell device, characters have a fixed size and
 * line breaks can be worked out by hand; the drawing calls end up in a record that outlives the
 * device. The PDF test runs the same printing code and reads the result back with command line
 * tools.
 */
#include <mfcx/MessageBox.h>
#include <mfcx/SimplePrint.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace mfcx;
using plat::gdi::RectL;

namespace {

// Takes the place of the message boxes for as long as it lives, so a warning is stored with its
// style and no test waits for a click. The earlier handler comes back in the destructor, which
// also covers a test that ends early.
class CRecordedBoxes : public CMessageBoxes {
public:
    CRecordedBoxes() : m_previous(SetMessageBoxes(this)) {}
    ~CRecordedBoxes() override { SetMessageBoxes(m_previous); }
    int Show(const std::wstring& text, uint32_t style) override
    {
        shown.push_back({text, style});
        return answer;
    }
    std::vector<std::pair<std::wstring, uint32_t>> shown;
    int answer = kIdAnswerOk;

private:
    CMessageBoxes* m_previous;
};

// The settings of the page setup in a folder of the test's own.
void PrintPrivateSettings()
{
    // A static initialiser, so the folders are set once per process however many tests call this.
    // It has to run before a page setup is read, which is why the printing tests begin with it.
    static const std::filesystem::path root = [] {
        const auto dir = std::filesystem::path(::testing::TempDir()) / "simpleprint-registry";
        std::filesystem::create_directories(dir);
        setenv("QV_REGISTRY_USER_DIR", (dir / "user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (dir / "machine").c_str(), 1);
        return dir;
    }();
    (void)root;
}

// Uses the folder named by the environment variable if it is set, so that the pictures can be
// kept, and the test folder otherwise.
std::filesystem::path PrintOutputDir()
{
    const char* env = std::getenv("QV_PICTURE_DIR");
    auto dir = std::filesystem::path(env ? env : ::testing::TempDir()) / "simple-print";
    std::filesystem::create_directories(dir);
    return dir;
}

// Returns what the command writes to its standard output. The exit status is not passed on, and a
// command that cannot be started gives an empty string, just as one that prints nothing.
std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A device of fixed character cells: 6 units a character, lines of 10,
// pages of 600 x 300 units at 72 per inch. It records what is drawn.
struct SRecord {
    // One drawing call, with the page that was open at that time. Centred text is how a footer is
    // told from body text, and only such entries have an area.
    struct SText {
        int page;
        int32_t x, y;
        std::wstring text;
        bool centred;
        RectL area;
    };
    std::vector<SText> texts;
    int pages = 0;
    bool ended = false, aborted = false;
    // What StartDoc returns; a test sets a negative number to have the job refused.
    int startDoc = 1;
};

// Writes into a record owned by the test, because the print job gets a new device from the system
// on each run and the test could not look into it afterwards.
class CCellDevice : public CPrintDevice {
public:
    explicit CCellDevice(SRecord& record) : m_record(record) {}
    int32_t HorzRes() const override { return 600; }
    int32_t VertRes() const override { return 300; }
    double UnitsPerInch() const override { return 72.0; }
    int StartDoc(const std::wstring&) override { return m_record.startDoc; }
    // The comma counts the page and then returns 1 for success, so the first page has number 1.
    int StartPage() override { return ++m_record.pages, 1; }
    int EndPage() override { return 1; }
    int EndDoc() override { return m_record.ended = true, 1; }
    void AbortDoc() override { m_record.aborted = true; }
    void SelectFont(const LogFont*) override {}
    int32_t LineHeight() override { return 10; }
    plat::gdi::Size TextExtent(const std::wstring& text) override { return {int32_t(6 * text.size()), 10}; }
    void TextOut(int32_t x, int32_t y, const std::wstring& text) override
    {
        m_record.texts.push_back({m_record.pages, x, y, text, false, {}});
    }
    void DrawCentred(const RectL& area, const std::wstring& text) override
    {
        m_record.texts.push_back({m_record.pages, area.left, area.top, text, true, area});
    }

private:
    SRecord& m_record;
};

// Hands out cell devices that all write into the same record, and restores the previous print
// system at the end. Declared after the record, it is destroyed before it.
class CCellSystem : public CPrintSystem {
public:
    explicit CCellSystem(SRecord& record) : m_record(record), m_previous(SetPrintSystem(this)) {}
    ~CCellSystem() override { SetPrintSystem(m_previous); }
    bool HasPrinterDefaults() override { return true; }
    // Answers as if the user had confirmed the dialog at once.
    EDialog ShowPrintDialog(const std::wstring&, std::unique_ptr<CPrintDevice>& device) override
    {
        device = std::make_unique<CCellDevice>(m_record);
        return EDialog::Ok;
    }
    std::unique_ptr<CPrintDevice> CreateDefaultDevice(const std::wstring&) override
    {
        return std::make_unique<CCellDevice>(m_record);
    }

private:
    SRecord& m_record;
    CPrintSystem* m_previous;
};

// The body lines of one page in drawing order, after wrapping: a long line of text appears as
// several entries.
std::vector<std::wstring> PrintedLines(const SRecord& r, int page)
{
    std::vector<std::wstring> out;
    for (const auto& t : r.texts)
        if (t.page == page && !t.centred)
            out.push_back(t.text);
    return out;
}

// The marker keeps a page without a footer apart from one with an empty footer.
std::wstring PrintedFooter(const SRecord& r, int page)
{
    for (const auto& t : r.texts)
        if (t.page == page && t.centred)
            return t.text;
    return L"<none>";
}

} // namespace

TEST(SimplePrint, TextLinesAreCutAtLineFeedsWithoutEmptyLines)
{
    EXPECT_EQ(CTextPrinter(L"one\n\ntwo").GetLines(), (std::vector<std::wstring>{L"one", L"two"}));
    EXPECT_EQ(CTextPrinter(L"whole text!").GetLines(), (std::vector<std::wstring>{L"whole text!"}));
    // Only the line feed separates, so the carriage return stays on its line, and the final line
    // feed starts no further line.
    EXPECT_EQ(CTextPrinter(L"a\r\nb\n").GetLines(), (std::vector<std::wstring>{L"a\r", L"b"}));
    EXPECT_TRUE(CTextPrinter(L"").GetLines().empty());
}

// Follows the same printer through four jobs: a bare one, one with wrapping and a footer message,
// one with a line taller than a page, and a single-page one.
TEST(SimplePrint, OnTheCellDeviceLinesWrapMoveToTheNextPageAndTheFooterCarriesThePage)
{
    PrintPrivateSettings();
    CRecordedBoxes boxes;
    SRecord record;
    CCellSystem system(record);

    // The printable area: the default setup's margins (20, 10, 20, 10 mm)
    // at 72 units an inch, the bottom raised by the page line.
    {
        CTextPrinter printer(L"x");
        CSimplePrint job(printer, L"Layout", false);
        job.Print(false);
        // 20 mm is 20 / 25.4 * 72 = 56.7, rounded to 57, and 10 mm is 28.3, rounded to 28. The
        // footer line of 10 units takes the body's bottom from 272 up to 262.
        EXPECT_EQ(job.GetPrintable(), (RectL{57, 28, 600 - 57, 300 - 28 - 10}));
        EXPECT_EQ(job.GetFooterArea(), (RectL{57, 262, 543, 272}));
        EXPECT_EQ(PrintedFooter(record, 1), L"Page 1");
        EXPECT_TRUE(record.ended);
    }

    // 486 units wide: 81 characters a line; 234 high: 23 lines a page.
    std::wstring text(200, L'a'); // three pieces: 81, 81, 38
    for (int i = 0; i < 19; ++i)
        text += L"\nline " + std::to_wstring(i);
    text += L"\n" + std::wstring(100, L'b'); // two pieces; 22 lines used, so it moves on
    // Clears the record in place; the print system keeps its reference, so the next job writes
    // into the same object.
    record = {};
    CTextPrinter printer(text);
    CSimplePrint job(printer, L"Wrap", false);
    // The message adds a second footer line, so the body runs from 28 to 252. That is 224 units or
    // 22 lines, just filled by the 3 pieces and 19 short lines.
    job.SetFooter(L"Support message");
    job.Print(false);
    ASSERT_EQ(record.pages, 2);
    const auto first = PrintedLines(record, 1);
    ASSERT_EQ(first.size(), 22u);
    EXPECT_EQ(first[0].size(), 81u);
    EXPECT_EQ(first[2].size(), 38u);
    for (const auto& t : record.texts) {
        if (!t.centred) {
            EXPECT_LE(t.x + 6 * int32_t(t.text.size()), job.GetPrintable().right);
        }
    }
    // The two pieces, 81 and 19 characters, stay together: a line of text that does not fit moves
    // on as a whole.
    EXPECT_EQ(PrintedLines(record, 2), (std::vector<std::wstring>{std::wstring(81, L'b'), std::wstring(19, L'b')}));
    EXPECT_EQ(PrintedFooter(record, 1), L"Support message\r\nPage 1");
    EXPECT_EQ(PrintedFooter(record, 2), L"Support message\r\nPage 2");
    // Two footer lines now.
    EXPECT_EQ(job.GetPrintable().bottom, 300 - 28 - 20);

    // A line taller than the whole area still prints as a page's first line.
    record = {};
    // 30 pieces need 300 units where 234 are free. Moving the line to another page would not help,
    // so it is printed where it is and the next line starts page 2.
    CTextPrinter tall(std::wstring(81 * 30, L'c') + L"\nnext");
    CSimplePrint tallJob(tall, L"Tall", false);
    tallJob.Print(false);
    ASSERT_EQ(record.pages, 2);
    EXPECT_EQ(PrintedLines(record, 1).size(), 30u);
    EXPECT_EQ(PrintedLines(record, 2), (std::vector<std::wstring>{L"next"}));

    // A single-page job: no page line, no footer room, one page.
    record = {};
    CTextPrinter single(text);
    // Without a footer the area is 244 units high, enough for 24 lines, and the text has 3 + 19 +
    // 2 = 24.
    CSimplePrint singleJob(single, L"Single", true);
    singleJob.Print(false);
    EXPECT_EQ(record.pages, 1);
    EXPECT_EQ(PrintedFooter(record, 1), L"<none>");
    EXPECT_EQ(singleJob.GetPrintable().bottom, 300 - 28);
    EXPECT_TRUE(boxes.shown.empty());
}

// The stored entry is in inches (metric is false), while GetMargins answers in hundredths of a
// millimetre: 1000 thousandths are one inch, which gives 2540, and 250 give 635.
TEST(SimplePrint, APageSetupInThousandthsOfAnInchIsUsedInHundredthsOfAMillimetre)
{
    PrintPrivateSettings();
    // Fetched before the page info exists, so the address comparison below shows that the info
    // uses this same entry and no copy.
    CPrintPageInfo::CEntry& entry = CPrintPageInfo::EntryOf(L"Inch Setup");
    auto sections = std::make_shared<qvx::CProfileMapOrPrivate::CMapOfSections>();
    CPrintPageInfo::CEntry stored{L"Inch Setup", false, false, 1000, 500, 250, 0};
    stored.Serialize(sections, true);
    CPrintPageInfo info(L"Inch Setup", sections);
    EXPECT_EQ(&info.Entry(), &entry); // one entry per name for the process
    int32_t l, t, r, b;
    info.GetMargins(l, t, r, b);
    EXPECT_EQ(l, 2540);
    EXPECT_EQ(t, 1270);
    EXPECT_EQ(r, 635);
    EXPECT_EQ(b, 0);
}

// Goes through the ways in which nothing gets printed: no printer, with and without the dialog, a
// cancelled dialog, and no print system at all. Only the runs without the dialog throw.
TEST(SimplePrint, WithoutPrintersTheWarningComesAtConstructionAndAgainBeforeNoPrinterFound)
{
    PrintPrivateSettings();
    CRecordedBoxes boxes;
    CPdfPrintSystem system((PrintOutputDir() / "never.pdf").string());
    system.SetHavePrinter(false);
    // Kept by hand, since this system is a local object and must not stay installed after the
    // test.
    CPrintSystem* previous = SetPrintSystem(&system);
    CTextPrinter printer(L"text");
    CSimplePrint job(printer, L"No printer", false);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, L"There are no printers set up for your computer. Install a printer in the "
                                    L"system's printer settings.");
    EXPECT_EQ(boxes.shown[0].second, kMbIconWarning);
    try {
        job.Print(false);
        ADD_FAILURE() << "printed without a printer";
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"No printer found");
    }
    // One from the constructor and one from Print, shown before the exception.
    EXPECT_EQ(boxes.shown.size(), 2u);
    // With the dialog asked for and no printer defaults: nothing, silently.
    job.Print(true);
    EXPECT_EQ(system.DialogsShown(), 0);
    EXPECT_EQ(boxes.shown.size(), 2u);

    // A cancelled dialog prints nothing and reports nothing.
    system.SetHavePrinter(true);
    system.SetDialogAnswer(CPrintSystem::EDialog::Cancelled);
    boxes.shown.clear();
    job.Print(true);
    EXPECT_EQ(system.DialogsShown(), 1);
    EXPECT_TRUE(boxes.shown.empty());
    // The file would be the trace of a print that went ahead.
    EXPECT_FALSE(std::filesystem::exists(PrintOutputDir() / "never.pdf"));

    // Without a print system there is nothing to ask for a printer, so the problem has another
    // text.
    SetPrintSystem(nullptr);
    try {
        job.Print(false);
        ADD_FAILURE();
    } catch (const env::CExceptionUser& e) {
        EXPECT_EQ(e.GetProblem(), L"No application found");
    }
    SetPrintSystem(previous);
}

// The number returned by StartDoc decides: -3 stands for the user's cancel and has an exception
// type of its own, so callers can stay silent about it, while -1 becomes an error with a text for
// the user.
TEST(SimplePrint, StartDocFailuresCarryTheirTextsAndACancelIsItsOwnException)
{
    PrintPrivateSettings();
    CRecordedBoxes boxes;
    SRecord record;
    CCellSystem system(record);
    CTextPrinter printer(L"text");
    CSimplePrint job(printer, L"Refused", false);
    record.startDoc = -3;
    EXPECT_THROW(job.Print(false), CSimplePrint::CExceptionCancelled);
    record.startDoc = -1;
    try {
        job.Print(false);
        ADD_FAILURE();
    } catch (const CSimplePrint::CExceptionCancelled&) {
        ADD_FAILURE() << "a failure is not a cancel";
    } catch (const env::CExceptionUser& e) {
        // A search that may only match at position 0, so it tests the beginning; the reason that
        // follows is left open.
        EXPECT_EQ(e.GetProblem().rfind(L"Failed to print\n\nAn error occurred.\n\n", 0), 0u) << plat::text::ToUtf8(e.GetProblem());
        EXPECT_NE(e.GetDetail().find(L"-1"), std::wstring::npos);
    }
    // Neither refusal may have begun a page.
    EXPECT_EQ(record.pages, 0);
    EXPECT_EQ(StartDocResultText(-4), L"There was not enough disk space to complete printing");
    // A number without a text of its own gets the general one.
    EXPECT_EQ(StartDocResultText(-9), L"There was an unrecognised error");
}

TEST(SimplePrint, ASupportMessagePrintedToPdfStaysInsideThePrintableArea)
{
    // The shell prints the tool's path if it finds it, so no output means that it is missing.
    if (RunCommand("command -v pdftotext").empty())
        GTEST_SKIP() << "pdftotext is not installed";
    PrintPrivateSettings();
    CRecordedBoxes boxes;
    const auto pdf = PrintOutputDir() / "support-message.pdf";
    // A file left by an earlier run would satisfy the existence check below.
    std::filesystem::remove(pdf);
    CPdfPrintSystem system(pdf.string());
    CPrintSystem* previous = SetPrintSystem(&system);

    std::wstring text = L"Problem: The chart folder could not be read\nContext:\n    Importing cell GB5X01NE.000 from "
                        L"the exchange set in /media/charts/ENC_ROOT with a long path that cannot fit on one line of "
                        L"the page, so it must be broken into pieces\n\n";
    for (int i = 1; i <= 80; ++i)
        text += L"Environment line " + std::to_wstring(i) + L": value\n";
    text += L"Last";
    CTextPrinter printer(text);
    CSimplePrint job(printer, L"Support Message", false);
    job.Print(true);
    // Has to come before the ASSERT, which leaves the function when it fails; the process would
    // otherwise keep a pointer to the local system.
    SetPrintSystem(previous);
    ASSERT_TRUE(std::filesystem::exists(pdf));

    const std::string plain = RunCommand("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(plain.find("Problem: The chart folder could not be read"), std::string::npos);
    EXPECT_NE(plain.find("Environment line 80: value"), std::string::npos);
    EXPECT_NE(plain.find("Last"), std::string::npos);
    EXPECT_NE(plain.find("Page 1"), std::string::npos);
    EXPECT_NE(plain.find("Page 2"), std::string::npos);
    EXPECT_EQ(plain.find("Page 3"), std::string::npos);

    // Every word's box (points) lies inside the printable area, or on the
    // footer line for the page numbers.
    const std::string boxesXml = RunCommand("pdftotext -bbox '" + pdf.string() + "' -");
    // The groups are xMin, yMin, xMax, yMax and the word itself, so group 5 is the text named in a
    // failure message.
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)<)re");
    const RectL area = job.GetPrintable();
    int words = 0;
    for (auto it = std::sregex_iterator(boxesXml.begin(), boxesXml.end(), word); it != std::sregex_iterator();
         ++it) {
        ++words;
        const double xMin = std::stod((*it)[1]), xMax = std::stod((*it)[3]), yMax = std::stod((*it)[4]);
        // Half a point is allowed for rounding, as the area has whole units and the boxes have
        // fractions.
        EXPECT_GE(xMin, area.left - 0.5) << (*it)[5];
        EXPECT_LE(xMax, area.right + 0.5) << (*it)[5];
        // The footer lies below the body's bottom, so its words are left out of this check.
        // Numbers in the body are still checked, since they carry a colon, as in 80:.
        if ((*it)[5] != "Page" && !std::regex_match((*it)[5].str(), std::regex("[0-9]+"))) {
            EXPECT_LE(yMax, area.bottom + 0.5) << (*it)[5];
        }
    }
    // If the pattern matched nothing, the loop would pass without checking a word. The 80
    // environment lines alone have 320.
    EXPECT_GT(words, 200);
    // Leaves small page pictures beside the PDF for looking at; the result is not checked.
    RunCommand("pdftoppm -png -r 50 '" + pdf.string() + "' '" + (PrintOutputDir() / "support-message").string() + "'");
}
