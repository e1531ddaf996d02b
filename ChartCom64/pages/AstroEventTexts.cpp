#include "pages/AstroEventTexts.h"

#include <env/ContextScope.h>

namespace s57 {

namespace {

constexpr wchar_t kAstroEventTextsSource[] = L"AstroEventTexts.cpp";

struct SKindName {
    const wchar_t* text;
    int line;
};

// By kind, with the line each text is translated for.
constexpr SKindName kAstroEventKindNames[pvc::AstroEventKinds::Count] = {
    {L"Nautical Sun Rise", 18},
    {L"Civil Sun Rise", 19},
    {L"Standard Sun Rise", 20},
    {L"Solar Transit", 21},
    {L"Nautical Sun Set", 22},
    {L"Civil Sun Set", 23},
    {L"Standard Sun Set", 24},
    {L"Moon Rise", 25},
    {L"Lunar Transit", 26},
    {L"Moon Set", 27},
};
constexpr SKindName kAstroEventInvalid = {L"Invalid", 29};

std::wstring Translated(const SKindName& name)
{
    return env::TranslateText(name.text, kAstroEventTextsSource, name.line);
}

} // namespace

std::wstring AstroEventKindName(pvc::AstroEventKind kind)
{
    if (kind < 0 || kind >= pvc::AstroEventKinds::Count)
        return Translated(kAstroEventInvalid);
    return Translated(kAstroEventKindNames[kind]);
}

std::wstring AstroEventName(const pvc::CAstroEvent& event)
{
    if (event.time.IsNull())
        return Translated(kAstroEventInvalid);
    return AstroEventKindName(event.kind);
}

} // namespace s57
