/*
 * Imports one DAI text into palettes, symbol tables and five look-up tables, then finds in them
 * the symbology that draws a feature. The constructor drives a fixed order: the text is chosen,
 * palettes and point symbols are built, then the line and area symbols that take the point
 * symbols, then the look-up tables, and last the built-in additions. Symbologies sit in one list
 * that only grows, and the tables hold 16-bit indices into it. A look-up leaves its answer in the
 * feature, marked with the table's generation; later additions keep that generation, so a feature
 * already looked up keeps its cached answer.
 */
#include "preslib/PresentationLibrary.h"

#include "preslib/LoadTimeObjects.h"
#include "preslib/PresLibFileCheck.h"
#include "preslib/PresLibFile_Symbologies.h"
#include "preslib/PresLibRecord.h"
#include "preslib/PresLibTexts.h"

#include <env/ContextScope.h>
#include <file/FileMapping.h>
#include <file/FileName.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Feature.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace s57 {

namespace {

constexpr const wchar_t* kPresentationLibraryUnit = L"PresentationLibrary";
// A look-up entry with this acronym becomes the default of its table instead of being filed under
// an object class.
constexpr const wchar_t* kDefaultLookupAcronym = L"######";

// The last generation a look-up table took; guarded by the load-time lock.
uint16_t g_lookupTableGeneration = 0;

uint16_t NextLookupTableGeneration()
{
    // The lock is held through the return, so two tables built on different threads can't take the
    // same number.
    const std::lock_guard lock(LoadTimeObjects().SymbologyGenerationLock());
    ++g_lookupTableGeneration;
    // 0 is the word of a feature that no table has answered: never a
    // table's generation, also after the counter wraps.
    if (g_lookupTableGeneration == 0)
        ++g_lookupTableGeneration;
    // After 65535 the 16-bit counter wraps to 0 and the second increment makes this 1.
    return g_lookupTableGeneration;
}

// Object classes of the built-in additions.
constexpr int32_t kLndare = 71;
constexpr int32_t kPolbnd = 45002;
constexpr int32_t kNoinfo = 21384;
constexpr int32_t kTempnm = 21385;
constexpr int32_t kPrelnm = 21386;
constexpr int32_t kMCovr = 302;
constexpr int32_t kMCscl = 301;
constexpr int32_t kTsPad = 138;

// Colour numbers of the depth contour colours.
constexpr int kLitrdColour = 37;
constexpr int kDepscColour = 49;
constexpr int kDepcnColour = 50;

// What one library type imports and adds. Coverage, overlay and the other additions that depend on
// the type number are decided in AddBuiltIns.
struct SLibraryType {
    CPresentationLibrary::TextAccessor text;
    bool addObjectNames;
    const wchar_t* landArea; // null: no land area addition
};

// The row position is the type number, so rows can't be reordered. The index isn't checked here:
// the constructor turns away types outside 0 to kLastType before anything calls this.
const SLibraryType& LibraryType(int32_t type)
{
    static const SLibraryType kTypes[CPresentationLibrary::kLastType + 1] = {
        {&GetPresLibText_Ed30C, false, nullptr},
        {&GetPresLibText_Ed30B, false, nullptr},
        {&GetPresLibText_Ed30A, false, L"WC(esyld);LS(SOLD,1,CHBLK)"},
        {&GetPresLibText_Ed30A, false, L"WC(catld);LS(SOLD,1,CHBLK)"},
        {&GetPresLibText_Ed30A, false, nullptr},
        {&GetPresLibText_Ed30A, false, L"AC(trwht)"},
        {&GetPresLibText_Ed30A, false, L"WC(nunld);LS(SOLD,1,nunld)"},
        {&GetPresLibText_Ed40, false, nullptr},
        {&GetPresLibText_Ed40, true, nullptr},
        {&GetPresLibText_Ed40, true, nullptr},
        {&GetPresLibText_AML200, true, nullptr},
        {&GetPresLibText_AML200, true, nullptr},
        {&GetPresLibText_SDD30, false, nullptr},
        {&GetPresLibText_Ed40, true, nullptr},
    };
    return kTypes[type];
}

} // namespace

// ---------------------------------------------------------------------------
// Look-up tables

const CPresentationLibrary::CLookupTable::SEntry* CPresentationLibrary::CLookupTable::Find(int32_t objectCode) const
{
    const size_t at = FindEntry(objectCode);
    // FindEntry also returns a position for a code the table lacks, either the end or the next
    // higher code, so both tests are needed before the entry is used.
    return at < m_entries.size() && m_entries[at].objectCode == objectCode ? &m_entries[at] : nullptr;
}

// Binary search over entries sorted by code. With codes 71, 301 and 302, a search for 138 tries
// position 1 (301, too high), then position 0 (71, too low), and returns 1, the place where 138
// keeps the order.
uint16_t CPresentationLibrary::CLookupTable::FindEntry(int32_t objectCode) const
{
    size_t low = 0;
    size_t high = m_entries.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (m_entries[middle].objectCode > objectCode)
            high = middle;
        else if (m_entries[middle].objectCode == objectCode)
            return static_cast<uint16_t>(middle);
        else
            low = middle + 1;
    }
    return static_cast<uint16_t>(high);
}

bool CPresentationLibrary::CLookupTable::Add(std::vector<std::shared_ptr<CSymbology>>& symbologies,
                                             int32_t objectCode, std::shared_ptr<CSymbology> symbology, bool replace,
                                             int32_t position)
{
    // Tested before anything changes, so a refused addition leaves neither an empty entry nor a
    // generation behind.
    if (symbologies.size() >= kMaxSymbologies)
        return false;
    // The generation is taken with the first entry and then kept. A table that never gets an entry
    // stays at 0, which FindSymbology reads as having only a default.
    if (m_entries.empty() && m_generation == 0)
        m_generation = NextLookupTableGeneration();
    size_t at = FindEntry(objectCode);
    if (at >= m_entries.size() || m_entries[at].objectCode != objectCode) {
        // Every entry holds a symbology of the list, so 16 bits address
        // the entries as they address the list.
        at = std::min(at, m_entries.size());
        m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), SEntry{objectCode, {}});
    }
    std::vector<uint16_t>& candidates = m_entries[at].candidates;
    // Only the index leaves the candidates. The replaced symbology stays in the list, because
    // erasing it there would shift the indices held by every table. The comparison reads the new
    // symbology, so this must come before it is moved into the list.
    if (replace)
        std::erase_if(candidates, [&](uint16_t index) {
            return index < symbologies.size() && symbologies[index] && symbologies[index]->HasSameKey(*symbology);
        });
    // The position counts the candidates left after the removal. With two left, position 7 becomes
    // 2 and -3 becomes 0, while -1 means the end.
    const size_t insertAt =
        position == -1 ? candidates.size() : static_cast<size_t>(std::clamp<int64_t>(position, 0, candidates.size()));
    // The list size before the push_back below is the index the new symbology gets, so these two
    // steps must stay in this order.
    candidates.insert(candidates.begin() + static_cast<std::ptrdiff_t>(insertAt),
                      static_cast<uint16_t>(symbologies.size()));
    symbologies.push_back(std::move(symbology));
    return true;
}

uint16_t CPresentationLibrary::GetGenerationCounter()
{
    const std::lock_guard lock(LoadTimeObjects().SymbologyGenerationLock());
    return g_lookupTableGeneration;
}

void CPresentationLibrary::SetGenerationCounter(uint16_t value)
{
    // With the counter set to 65535 the next table takes 1. A value set back lets later tables
    // repeat generations already handed out, and words cached under those would then match the
    // wrong table.
    const std::lock_guard lock(LoadTimeObjects().SymbologyGenerationLock());
    g_lookupTableGeneration = value;
}

// ---------------------------------------------------------------------------
// Construction

CPresentationLibrary::CPresentationLibrary() = default;

CPresentationLibrary::CPresentationLibrary(int32_t type, qvx::CProgressMonitor& monitor, int32_t cacheSlot,
                                           const std::wstring& libraryFile)
    : m_cacheSlot(cacheSlot)
{
    // Leaves m_built false and the tables empty, so later additions are only queued and each
    // look-up gives null.
    if (type < 0 || type > kLastType)
        return;
    const SLibraryType& chosen = LibraryType(type);
    // Report logs through this pointer. It is valid only while the constructor runs, so it is
    // cleared on both ways out, and later reports go only to the problem list.
    m_loadMonitor = &monitor;
    try {
        Load(chosen.text, monitor, libraryFile, chosen.addObjectNames);
        AddBuiltIns(type);
    } catch (...) {
        m_loadMonitor = nullptr;
        throw;
    }
    m_loadMonitor = nullptr;
}

CPresentationLibrary::~CPresentationLibrary() = default;

void CPresentationLibrary::Load(TextAccessor builtInText, qvx::CProgressMonitor& monitor,
                                const std::wstring& libraryFile, bool addObjectNames)
{
    env::CContextScope scope(L"Loading Presentation Library", libraryFile, kPresentationLibraryUnit, 712);
    // Declared outside the branch because the text is only a view into the mapping, which has to
    // stay open until the last build step below has read it.
    std::optional<file::CFileMapping> mapping;
    std::string_view text;
    if (!file::CFileName(libraryFile).GetTitle().empty()) {
        mapping.emplace(libraryFile, false, 0, false);
        text = {static_cast<const char*>(mapping->GetView()), static_cast<size_t>(mapping->GetSize())};
        // The import drops what it cannot place without a word: a file that
        // is not whole would draw a chart with pieces missing.
        if (const auto fault = FindFirstBadModule(text.data(), text.size())) {
            m_libraryFileRefused = true;
            Report(L"The presentation library file " + libraryFile + L" is refused: " + fault->Describe() +
                   L". The built-in library is used instead");
            // The text still points into the mapping at this moment, so it must be set to the
            // built-in text before anything reads it.
            mapping.reset();
            text = builtInText();
        } else {
            // Set before the build steps, so their reports name the file rather than the built-in
            // library.
            m_source = L"the presentation library file " + libraryFile;
        }
    } else {
        text = builtInText();
    }
    std::vector<std::wstring> symbolProblems;
    // Point symbols are passed to the line and area builds, so they have to be filled before those
    // two. Problems from all three are gathered and reported together afterwards.
    m_palettes.Build(text.data(), text.size(), monitor);
    m_pointSymbols.BuildSymbols(text.data(), text.size(), monitor, m_pointSymbols, &symbolProblems);
    m_lineSymbols.BuildSymbols(text.data(), text.size(), monitor, m_pointSymbols, &symbolProblems);
    m_areaSymbols.BuildSymbols(text.data(), text.size(), monitor, m_pointSymbols, &symbolProblems);
    for (const std::wstring& problem : symbolProblems)
        Report(problem + L" in " + m_source + L": it draws as QUESMRK1");
    BuildSymbologyTable(text.data(), text.size(), monitor, addObjectNames);
}

void CPresentationLibrary::Report(const std::wstring& text) const
{
    {
        const std::lock_guard lock(m_problemLock);
        m_problems.push_back(text);
    }
    // Logged after the problem lock is released, so the monitor's logger never runs under it.
    if (m_loadMonitor)
        m_loadMonitor->Log(qvx::CLogger::CDestinationSet(2), text);
}

void CPresentationLibrary::NoteUnknownName(const wchar_t* kind, const std::wstring& name) const
{
    {
        // The kind is part of the key, so the same name missing as a symbol and as a pattern gives
        // two reports. The lock ends with this block because Report takes the same mutex, which
        // can't be locked twice by one thread.
        const std::lock_guard lock(m_problemLock);
        if (!m_unknownNames.insert(std::wstring(kind) + L" " + name).second)
            return;
    }
    Report(L"The " + std::wstring(kind) + L" " + name + L" is not in " + m_source + L": QUESMRK1 is drawn in its place");
}

std::vector<std::wstring> CPresentationLibrary::GetProblems() const
{
    // Hands out a copy made under the lock, since drawing passes may add problems to the shared
    // library at the same time.
    const std::lock_guard lock(m_problemLock);
    return m_problems;
}

void CPresentationLibrary::AddBuiltIn(int32_t objectCode, int32_t geometry, int32_t displayPriority,
                                      int32_t displayCategory, int32_t viewingGroup,
                                      const std::wstring& instructionText)
{
    // One for each variant of the point and area tables; lines have one
    // table, where the second replaces the first.
    for (const bool simplifiedTable : {true, false})
        AddSymbology(objectCode,
                     MakeSymbology(geometry, simplifiedTable, displayPriority, false, displayCategory, viewingGroup, {},
                                   instructionText, this),
                     0, true);
}

// Runs after Load, when the tables are built, so each addition goes in at once, at position 0.
// There it is the answer FindSymbology gives when no later candidate matches. Type 9, for example,
// makes seven AddBuiltIn calls: three overlay classes, the political boundary, two coverage
// classes and the tidal panel.
void CPresentationLibrary::AddBuiltIns(int32_t type)
{
    if (type == 8 || type == 9 || type == 11)
        for (const int32_t code : {kTempnm, kPrelnm, kNoinfo})
            AddBuiltIn(code, FG_Area, 7, DC_DisplayBase, 0, L"CS(aio___01)");
    if (type != 12 && type != 13) {
        if (const wchar_t* landArea = LibraryType(type).landArea)
            AddBuiltIn(kLndare, FG_Area, 0, DC_DisplayBase, 12010, landArea);
        AddBuiltIn(kPolbnd, FG_Line, 5, DC_Standard, 21060, L"LS(SOLD,1,OUTLL)");
    }
    // Reads colours from the imported palettes, so it also depends on Load having run.
    if (type == 13)
        SetDepthContourColours();
    // Covers types 7 to 11 and 13.
    if (type >= 7 && type != 12)
        for (const int32_t code : {kMCovr, kMCscl})
            AddBuiltIn(code, FG_Area, 1, DC_Other, 31040, L"CS(DATCVR03)");
    if (type == 9)
        AddBuiltIn(kTsPad, FG_Point, 4, DC_Other, 33060, L"SY(tidstr02)");
}

void CPresentationLibrary::SetDepthContourColours()
{
    // Palettes 0 to 2 all get the colour of palette 1, while the twilight and night colours come
    // from palettes 3 and 4. The source colour number differs from the two that are written, so
    // the loop can't alter what was read.
    const uint32_t table1 = m_palettes.GetPalette(1).Colour(kLitrdColour);
    const uint32_t table3 = m_palettes.GetPalette(3).Colour(kLitrdColour);
    const uint32_t table4 = m_palettes.GetPalette(4).Colour(kLitrdColour);
    for (const int colour : {kDepscColour, kDepcnColour})
        m_palettes.SetColour(colour, table1, table1, table1, table3, table4);
}

std::shared_ptr<CSymbology> CPresentationLibrary::MakeSymbology(int32_t geometry, bool simplifiedTable,
                                                                int32_t displayPriority, bool overRadar,
                                                                int32_t displayCategory, int32_t viewingGroup,
                                                                const CSymbology::AttributeConditions& conditions,
                                                                const std::wstring& instructionText,
                                                                const CPresentationLibrary* library)
{
    return std::make_shared<CSymbology>(geometry, simplifiedTable, displayPriority, overRadar, displayCategory,
                                        viewingGroup, conditions, instructionText, library);
}

// ---------------------------------------------------------------------------
// The symbology table

int32_t CPresentationLibrary::TableFor(int32_t geometry, bool simplifiedTable)
{
    // The flag matters only for points and areas: set, it gives table 0 or 4, and clear, 1 or 3.
    // Soundings share the point tables. Callers must test for -1 before using the result as an
    // index.
    switch (geometry) {
    case FG_Point:
    case FG_Sounding:
        return simplifiedTable ? Table_SimplifiedPoints : Table_PaperChartPoints;
    case FG_Line:
        return Table_Lines;
    case FG_Area:
        return simplifiedTable ? Table_PlainAreas : Table_SymbolizedAreas;
    default:
        return -1;
    }
}

void CPresentationLibrary::BuildSymbologyTable(const char* text, size_t length, qvx::CProgressMonitor& monitor,
                                               bool addObjectNames)
{
    if (m_built)
        return;
    env::CContextScope scope(L"Building Symbology Table", L"", kPresentationLibraryUnit, 798);
    // Fills index 0 with null so that 0 can mean no symbology. Default indices start at 0, and a
    // look-up that ends there returns null.
    m_symbologies.push_back(nullptr);
    for (SSymbologyImport& entry : ImportSymbologies(text, length, monitor, this, addObjectNames)) {
        const int32_t table = TableFor(entry.symbology->GetGeometry(), entry.symbology->IsSimplifiedTable());
        if (table < 0)
            continue;
        if (entry.acronym == kDefaultLookupAcronym) {
            if (m_symbologies.size() >= kMaxSymbologies)
                continue;
            // As in Add, the size before the push is the new index. When a table meets several
            // defaults, the last one wins. A default doesn't give the table a generation.
            m_tables[static_cast<size_t>(table)].SetDefaultIndex(static_cast<uint16_t>(m_symbologies.size()));
            m_symbologies.push_back(std::move(entry.symbology));
        } else {
            const int32_t code = static_cast<int32_t>(CObjectClass::FromAcronym(entry.acronym));
            // Appending keeps the order of the import, so the first entry of a class becomes its
            // catch-all. Entries with equal keys are all kept, as replace is off.
            m_tables[static_cast<size_t>(table)].Add(m_symbologies, code, std::move(entry.symbology), false, -1);
        }
    }
    // Must be set before the queued additions are applied, or AddSymbology would queue them again.
    // They run in the order they were made, after all imported entries, so their positions and
    // replacements act on the full candidate lists.
    m_built = true;
    std::vector<SPendingAddition> pending;
    pending.swap(m_pending);
    for (SPendingAddition& addition : pending)
        AddSymbology(addition.objectCode, std::move(addition.symbology), addition.position, addition.replace);
}

bool CPresentationLibrary::AddSymbology(int32_t objectCode, std::shared_ptr<CSymbology> symbology, int32_t position,
                                        bool replace)
{
    // Checked before queueing too, so an unknown class is refused at once and not during the
    // build. A queued addition returns true before the limit on the list is tested.
    if (!symbology || !CObjectClass::IsKnown(static_cast<ObjectCode>(objectCode)))
        return false;
    if (!m_built) {
        m_pending.push_back({objectCode, std::move(symbology), position, replace});
        return true;
    }
    const int32_t table = TableFor(symbology->GetGeometry(), symbology->IsSimplifiedTable());
    if (table < 0)
        return true;
    return m_tables[static_cast<size_t>(table)].Add(m_symbologies, objectCode, std::move(symbology), replace, position);
}

const CSymbology* CPresentationLibrary::GetSymbology(size_t index) const
{
    return index < m_symbologies.size() ? m_symbologies[index].get() : nullptr;
}

const CSymbology* CPresentationLibrary::FindSymbology(const CFeature& feature, bool variant) const
{
    // The variant plays the part of the simplified table flag, so a feature is searched in the
    // same table its symbologies were filed in.
    const int32_t tableIndex = TableFor(feature.Geometry(), variant);
    if (tableIndex < 0)
        return nullptr;
    const CLookupTable& table = m_tables[static_cast<size_t>(tableIndex)];
    const uint16_t generation = table.GetGeneration();
    // A table without entries has only its default to give, and no
    // generation of its own to mark a cached answer with.
    if (generation == 0)
        return GetSymbology(table.GetDefaultIndex());
    const uint32_t cached = feature.GetSymbologyCache(m_cacheSlot);
    // Generation 3 and index 17 make the word 0x00030011. A word left by another table, as after a
    // change of variant, differs in the high half and is looked up afresh. The size test keeps the
    // index inside the list.
    if ((cached >> 16) == generation && (cached & 0xFFFF) < m_symbologies.size())
        return m_symbologies[cached & 0xFFFF].get();

    uint16_t answer = table.GetDefaultIndex();
    if (const CLookupTable::SEntry* entry = table.Find(static_cast<int32_t>(feature.ObjectCode()))) {
        const std::vector<uint16_t>& candidates = entry->candidates;
        // The first candidate is taken without testing its conditions. The loop starts at the
        // second, and the first one whose conditions match replaces it, so the order of the
        // candidates decides between several matches.
        answer = candidates.empty() ? 0 : candidates.front();
        for (size_t i = 1; i < candidates.size(); ++i) {
            const CSymbology* candidate = GetSymbology(candidates[i]);
            if (candidate != nullptr && candidate->MatchesAttributes(feature.Attributes())) {
                answer = candidates[i];
                break;
            }
        }
    }
    // Defaults and the answer 0 are cached as well, so a feature without a symbology isn't
    // searched for again.
    feature.SetSymbologyCache(m_cacheSlot, (static_cast<uint32_t>(generation) << 16) | answer);
    return GetSymbology(answer);
}

// ---------------------------------------------------------------------------
// Colours

bool CPresentationLibrary::SetUserColour(int32_t index, uint32_t day, uint32_t twilight, uint32_t night)
{
    // The one day colour fills the three day palettes.
    return m_palettes.SetColour(index, day, day, day, twilight, night);
}

} // namespace s57
