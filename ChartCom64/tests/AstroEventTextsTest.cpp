// Display names of the sun and moon events, through the text hook.
#include "pages/AstroEventTexts.h"

#include <env/ContextScope.h>

#include <gtest/gtest.h>

namespace {

// Brackets round the text show that a name came through the hook, while the fields keep the source
// file and line of the latest call only.
class CRecordingTranslator : public env::ITextTranslator {
public:
    std::wstring Translate(const wchar_t* text, const wchar_t* sourceFile, int line) override
    {
        source = sourceFile;
        lastLine = line;
        return L"[" + std::wstring(text) + L"]";
    }
    std::wstring source;
    int lastLine = 0;
};

} // namespace

TEST(AstroEventTexts, KindNames)
{
    namespace K = pvc::AstroEventKinds;
    // The last two rows lie just outside the valid kinds, one below and one above, and both must
    // read as invalid.
    const struct {
        pvc::AstroEventKind kind;
        const wchar_t* name;
    } rows[] = {
        {K::NauticalSunRise, L"Nautical Sun Rise"}, {K::CivilSunRise, L"Civil Sun Rise"},
        {K::StandardSunRise, L"Standard Sun Rise"}, {K::SolarTransit, L"Solar Transit"},
        {K::NauticalSunSet, L"Nautical Sun Set"},   {K::CivilSunSet, L"Civil Sun Set"},
        {K::StandardSunSet, L"Standard Sun Set"},   {K::MoonRise, L"Moon Rise"},
        {K::LunarTransit, L"Lunar Transit"},        {K::MoonSet, L"Moon Set"},
        {-1, L"Invalid"},                           {K::Count, L"Invalid"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(s57::AstroEventKindName(r.kind), r.name) << r.kind;

    pvc::CAstroEvent e;
    e.kind = K::MoonRise;
    // The kind is already set, yet the event has no time, and that alone makes its name invalid.
    EXPECT_EQ(s57::AstroEventName(e), L"Invalid");
    e.time = pvc::CDateTime::FromUtcFields(2025, 6, 21, 4, 0, 0);
    EXPECT_EQ(s57::AstroEventName(e), L"Moon Rise");

    // Every text goes through the hook, with its unit and its own line.
    CRecordingTranslator hook;
    // The hook is a local object, so it must be uninstalled before the test returns. The checks in
    // between are EXPECTs, which do not leave early.
    env::SetTextTranslator(&hook);
    EXPECT_EQ(s57::AstroEventName(e), L"[Moon Rise]");
    // The next call overwrites lastLine, so it is copied at once.
    const int moonRiseLine = hook.lastLine;
    EXPECT_EQ(s57::AstroEventKindName(K::MoonSet), L"[Moon Set]");
    const int moonSetLine = hook.lastLine;
    EXPECT_EQ(s57::AstroEventKindName(99), L"[Invalid]");
    env::SetTextTranslator(nullptr);
    EXPECT_EQ(hook.source, L"AstroEventTexts.cpp");
    EXPECT_GT(moonRiseLine, 0);
    EXPECT_EQ(moonSetLine, moonRiseLine + 2);
}
