// Helpers of the symbol tests: a build that catches its failure, small
// symbols, and the definitions of the edition 4.0 draft built into tables.
#pragma once

#include "preslib/PresLibFile_Symbols.h"
#include "preslib/PresLibRecord.h"
#include "preslib/PresentationLibrary.h"
#include "preslib/SymbolDB.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace s57test {

inline s57::SSymbolCommand Cmd(int32_t kind, int32_t a, int32_t b, int32_t c = 0)
{
    return {kind, a, b, c};
}

struct BuildResult {
    s57::CPresLibSymbol::Points points;
    s57::CPresLibSymbol::SubSymbols calls;
    s57::CPresLibSymbol::Commands commands;
    std::optional<std::wstring> problem;
    std::wstring detail;
    std::wstring unit;
    env::CContextTrail trail;
};

inline BuildResult BuildVector(const std::wstring& text, const s57::PresLibColourPairs& pairs,
                               const s57::CSymbolDB_Point& table)
{
    BuildResult r;
    env::TakeContextTrail(env::ThreadContextTrail());
    try {
        s57::BuildCommands(r.points, r.calls, r.commands, pairs, text, table);
    } catch (const env::CExceptionUser& e) {
        r.problem = e.GetProblem();
        r.detail = e.GetDetail();
        r.unit = e.GetSourceFile();
    }
    r.trail = env::TakeContextTrail(env::ThreadContextTrail());
    return r;
}

// A point symbol of a vector text with the letter A for colour number 5
// and B for 9, its box as given.
inline s57::CPresLibSymbol MakeSymbol(const std::wstring& name, const std::wstring& text,
                                      const plat::gdi::RectL& box = {-10, -10, 10, 10},
                                      const s57::CSymbolDB_Point* table = nullptr)
{
    static const s57::CSymbolDB_Point noSymbols;
    BuildResult r = BuildVector(text, {{L'A', 5}, {L'B', 9}}, table ? *table : noSymbols);
    if (r.problem)
        throw std::runtime_error("the test symbol does not build");
    return s57::CPresLibSymbol(L"SymbolVector", name, box, L"", text, 2540, r.points, r.calls, {}, r.commands);
}

inline std::string ReadDraftText()
{
    std::ifstream in(std::filesystem::path(QV_SHARED_DATA) / "s52" / "PresLib_e4.0.0.dai", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The draft's three symbol tables, built once for the test program.
inline const s57::CPresentationLibrary& DraftPresentationLibrary()
{
    static const s57::CPresentationLibrary* library = [] {
        static const std::string text = ReadDraftText();
        auto* lib = new s57::CPresentationLibrary;
        qvx::CProgressMonitor monitor;
        lib->PointSymbols().BuildSymbols(text.data(), text.size(), monitor, lib->PointSymbols());
        lib->LineSymbols().BuildSymbols(text.data(), text.size(), monitor, lib->PointSymbols());
        lib->AreaSymbols().BuildSymbols(text.data(), text.size(), monitor, lib->PointSymbols());
        return lib;
    }();
    return *library;
}

// Every vector definition of the draft built by the import passes: the
// point symbols filed in a point table first, then the line styles and
// patterns with their calls resolved in it.
struct CDraftSymbols {
    struct SDefinition {
        std::wstring text;
        s57::CPresLibSymbol::SubSymbols calls;
    };

    std::string dai = ReadDraftText();
    s57::CSymbolDB_Point points;
    std::map<std::wstring, SDefinition> lines;
    std::vector<std::wstring> failures;
    int symbolTexts = 0;
    int lineTexts = 0;
    int patternTexts = 0;

    CDraftSymbols()
    {
        qvx::CProgressMonitor monitor;
        try {
            points.BuildSymbols(dai.data(), dai.size(), monitor, points);
            symbolTexts = static_cast<int>(points.DefinitionCount());
            for (const auto& line : s57::ImportLineSymbols(dai.data(), dai.size(), monitor, points)) {
                lines[line.Name()] = {line.CommandText(), line.GetSubSymbols()};
                ++lineTexts;
            }
            patternTexts = static_cast<int>(s57::ImportAreaSymbols(dai.data(), dai.size(), monitor, points).size());
        } catch (const env::CExceptionUser& e) {
            failures.push_back(e.GetProblem() + L" " + e.GetDetail());
            for (const auto& step : env::TakeContextTrail(env::ThreadContextTrail()))
                failures.push_back(step.description);
        }
    }
};

} // namespace s57test
