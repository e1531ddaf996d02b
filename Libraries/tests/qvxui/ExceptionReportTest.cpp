/*
 * Checks the text side of the exception dialog without any window. BuildExceptionTexts turns a
 * problem, its detail, the formatted exception and the context trail into one set of texts;
 * ProblemBoxLines and DetailBoxLines then arrange that set for the two boxes. SplitIntoLines is
 * tested by itself for wrapping, indents and line ends.
 */
#include <qvxui/ExceptionReport.h>

#include <gtest/gtest.h>

using qvxui::SplitIntoLines;

TEST(ExceptionReport, TheReportCarriesTheProblemAndEveryFrame)
{
    const env::CContextTrail trail{{L"Reading cell", L"GB5X01NE.000", L"CellReader.cpp", 1234},
                                   {L"Importing exchange set", L"", L"ImportDlg.cpp", 88}};
    const auto t = qvxui::BuildExceptionTexts(L"The file is damaged", L"record 7",
                                              L"CellReader.cpp(40): The file is damaged - record 7", trail);
    EXPECT_EQ(t.title, L"The file is damaged - record 7");
    // The report uses the formatted exception with its source position, whereas the title joins
    // only the problem and the detail.
    EXPECT_EQ(t.report, L"Problem: CellReader.cpp(40): The file is damaged - record 7\nContext:"
                        L"\n    " + env::FormatContextEntry(trail[0]) + L"\n    " + env::FormatContextEntry(trail[1]) +
                            L"\n\n");
    ASSERT_EQ(t.contextLines.size(), 2u);
    EXPECT_EQ(t.contextLines[1], L"  ImportDlg.cpp:88\n    Importing exchange set");
    EXPECT_EQ(t.descriptions[0], L"Reading cell");

    // The problem box nests frame k by 4 x (k + 1) spaces.
    const auto box = qvxui::ProblemBoxLines(t);
    // Frame 0 is indented by 4 spaces and frame 1 by 8.
    EXPECT_EQ(box, (std::vector<std::wstring>{L"There was a problem:", L"    The file is damaged", L"", L"Context:",
                                              L"    Reading cell", L"        Importing exchange set"}));
    const auto detail = qvxui::DetailBoxLines(t);
    EXPECT_EQ(detail[1], L"    The file is damaged - record 7");
    // Here frame 1 keeps the flat indent of 4; only the problem box nests.
    EXPECT_EQ(detail.back(), L"    Importing exchange set");

    // With an empty detail the title has no " - ". With an empty trail the report and the problem
    // box carry a placeholder, while the detail box simply ends at its heading.
    const auto empty = qvxui::BuildExceptionTexts(L"Failed", L"", L"a.cpp(1): Failed", {});
    EXPECT_EQ(empty.title, L"Failed");
    EXPECT_EQ(empty.report, L"Problem: a.cpp(1): Failed\nContext:\n    << No context available >>\n\n");
    EXPECT_EQ(qvxui::ProblemBoxLines(empty).back(), L"    << No context available >>");
    EXPECT_EQ(qvxui::DetailBoxLines(empty).back(), L"Context:");
}

TEST(ExceptionReport, SplitIntoLinesWrapsAfterSixtyCharactersWithTheIndentKept)
{
    // 200 characters of words: wrapped at the first white space after 60.
    std::wstring words;
    while (words.size() < 200)
        words += L"abcdefghi ";
    const auto lines = SplitIntoLines(L"first\n  " + words);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], L"first");
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(L"  ", 0), 0u) << i; // the paragraph's indent
        // The indent and the 60 characters, plus at most one more ten-character step to reach the
        // next blank.
        EXPECT_LE(lines[i].size(), 2u + 70u) << i;
    }
    // Two for the indent, 54 for six words of nine letters and 5 for the blanks between them; the
    // blank at the break is dropped.
    EXPECT_EQ(lines[1].size(), 61u); // "  " + six words: the first blank past 60 breaks

    // One 200-character word does not wrap; carriage returns never arrive.
    const std::wstring word(200, L'w');
    EXPECT_EQ(SplitIntoLines(word), (std::vector<std::wstring>{word}));
    // The line end after "b" closes that line and does not add an empty one.
    EXPECT_EQ(SplitIntoLines(L"a\r\nb\r\n"), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_TRUE(SplitIntoLines(L"").empty());
}
