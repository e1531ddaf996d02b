/*
 * Pins down how a name typed without an extension gets the one of the selected filter, and the
 * wording of the question asked before an existing file is replaced. FilterExtension picks the
 * extension by a one-based index from a filter string divided by bars, and the table feeds its
 * result straight into PathWithExtension, so both are checked together.
 */
#include <mfcx/FileSaveName.h>

#include <gtest/gtest.h>

using namespace mfcx;

TEST(FileSaveName, TheSelectedFiltersExtensionIsAddedToANameTypedWithoutOne)
{
    const std::wstring filter = L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*|Logs|*.log;*.old||";
    EXPECT_EQ(FilterExtension(filter, 1), L"txt");
    EXPECT_EQ(FilterExtension(filter, 2), L"");
    EXPECT_EQ(FilterExtension(filter, 3), L"log");
    // The string holds three pairs of name and pattern, so 4 lies past the last and 0 before the
    // first; both give an empty extension.
    EXPECT_EQ(FilterExtension(filter, 4), L"");
    EXPECT_EQ(FilterExtension(filter, 0), L"");
    EXPECT_EQ(FilterExtension(L"Plain|txt", 1), L"txt");

    struct {
        const wchar_t* path;
        const wchar_t* typed;
        int filterIndex;
        const wchar_t* expected;
    } const cases[] = {
        {L"/home/u/support", L"support", 1, L"/home/u/support.txt"},       // "*.txt" adds "txt"
        {L"/home/u/support.", L"support.", 1, L"/home/u/support.txt"},     // after a final dot only "txt"
        {L"/home/u/support.log", L"support.log", 1, L"/home/u/support.log"}, // another extension stays
        {L"/home/u/support", L"support", 2, L"/home/u/support"},           // "*.*" adds nothing
        {L"/home/u/a.b/support", L"support", 1, L"/home/u/a.b/support.txt"}, // a dot in the folder
        {L"", L"", 1, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathWithExtension(c.path, c.typed, FilterExtension(filter, c.filterIndex)), c.expected)
            << c.path << " " << c.filterIndex;
}

TEST(FileSaveName, TheReplaceQuestionNamesThePath)
{
    EXPECT_EQ(ReplaceQuestion(L"/tmp/a.txt"),
              L"/tmp/a.txt \nThis document already exists. \nReplace existing document ?");
}
