// Helpers of the symbol tests: a build that catches its failure, small
// symbols, and the definitions of the edition 4.0 draft built into tables.
#pragma once

#include "preslib/PresLibFile_Symbols.h"
#include "preslib/PresLibRecord.h"
#include "preslib/SymbolDB.h"

#include <env/ContextScope.h>
#include <env/Exception.h>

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

// Every vector definition of the draft built: the point symbols filed in a
// point table first, then the line styles and patterns with their calls
// resolved in it.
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
        Pass("SYMB", "SYMD", "SCRF", "SVCT", symbolTexts);
        Pass("LNST", "LIND", "LCRF", "LVCT", lineTexts);
        Pass("PATT", "PATD", "PCRF", "PVCT", patternTexts);
    }

private:
    void Pass(const char* module, const char* definition, const char* colours, const char* vector, int& count)
    {
        s57::CPresLibWalk walk(dai.data(), dai.size());
        bool in = false;
        std::wstring name;
        std::wstring text;
        s57::PresLibColourPairs pairs;
        plat::gdi::RectL box;
        plat::gdi::Point pivot;
        auto finish = [&] {
            ++count;
            BuildResult r = BuildVector(text, pairs, points);
            if (r.problem) {
                failures.push_back(name + L": " + *r.problem + L" " + r.detail);
                return;
            }
            for (auto& p : r.points)
                p = {p.X - pivot.X, p.Y - pivot.Y};
            const plat::gdi::RectL relative{box.left - pivot.X, box.top - pivot.Y, box.right - pivot.X,
                                            box.bottom - pivot.Y};
            if (std::string_view(module) == "SYMB")
                points.File(s57::CPresLibSymbol(L"SymbolVector", name, relative, L"", text, 2540, r.points, r.calls,
                                                {}, r.commands));
            else if (std::string_view(module) == "LNST")
                lines[name] = {text, r.calls};
        };
        while (walk.Next()) {
            const s57::SPresLibField& f = walk.Field();
            if (walk.Is(module)) {
                in = true;
                text.clear();
                pairs.clear();
            } else if (!in) {
                continue;
            } else if (walk.Is(definition)) {
                if (std::string_view(module) == "SYMB") {
                    const s57::CPresLibRecord_SYMD d(f.data, f.length);
                    name = d.GetName();
                    d.GetBoundingBox(box);
                    pivot = {d.GetSubfieldInt(2), d.GetSubfieldInt(3)};
                } else if (std::string_view(module) == "LNST") {
                    const s57::CPresLibRecord_LIND d(f.data, f.length);
                    name = d.GetName();
                    d.GetBoundingBox(box);
                    pivot = {d.GetSubfieldInt(1), d.GetSubfieldInt(2)};
                } else {
                    const s57::CPresLibRecord_PATD d(f.data, f.length);
                    name = d.GetName();
                    d.GetBoundingBox(box);
                    pivot = {d.GetSubfieldInt(6), d.GetSubfieldInt(7)};
                }
            } else if (walk.Is(colours)) {
                s57::CPresLibRecord_xCRF(f.data, f.length).GetColourPairs(pairs);
            } else if (walk.Is(vector)) {
                text += s57::CPresLibRecord_Text(f.data, f.length).GetText();
            } else if (walk.Is("****")) {
                finish();
                in = false;
            }
        }
    }
};

} // namespace s57test
