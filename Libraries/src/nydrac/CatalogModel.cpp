/*
 * Answers questions about a catalogue of chart cells and its provider: which known provider it is,
 * whether an id is well formed, which cell has a name, what a cell covers. The provider checks
 * compare ids through SameIgnoringCase, and IntersectsAny builds on GetCoverageAreas.
 */
#include <nydrac/Catalog.h>

#include <plat/Text.h>
#include <s57/model/CoverageArea.h>

#include <algorithm>
#include <cwctype>

namespace nydrac {

// The service's own identities of the providers the system knows by name.
const wchar_t* const kNoaaProviderId = L"A3E4EC10-F52A-4CF9-8D20-E2D33F06E713";
const wchar_t* const kPrimarProviderId = L"50473A71-890F-44EB-9711-98FB018E7615";
const wchar_t* const kAvcsProviderId = L"B8465D21-EFEF-49AD-8851-7513D4896921";
const wchar_t* const kUkCoastalProviderId = L"122744F4-962A-4E27-A957-9C023A0D9624";

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && plat::text::ToUpper(a) == plat::text::ToUpper(b);
}

bool IsNoaa(const SProvider& provider) { return SameIgnoringCase(provider.Id, kNoaaProviderId); }
bool IsPrimar(const SProvider& provider) { return SameIgnoringCase(provider.Id, kPrimarProviderId); }
bool IsAvcs(const SProvider& provider) { return SameIgnoringCase(provider.Id, kAvcsProviderId); }
bool IsUkCoastal(const SProvider& provider) { return SameIgnoringCase(provider.Id, kUkCoastalProviderId); }

// Accepts hexadecimal groups of 8, 4, 4, 4 and 12 digits joined by hyphens, 36 characters, or 38
// with braces. An opening brace demands a closing one.
bool IsValidProviderId(const std::wstring& id)
{
    std::wstring_view text(id);
    if (!text.empty() && text.front() == L'{') {
        if (text.size() < 2 || text.back() != L'}')
            return false;
        text = text.substr(1, text.size() - 2);
    }
    static constexpr size_t kGroups[] = {8, 4, 4, 4, 12};
    size_t at = 0;
    for (size_t g = 0; g < std::size(kGroups); ++g) {
        if (g > 0) {
            if (at >= text.size() || text[at] != L'-')
                return false;
            ++at;
        }
        for (size_t i = 0; i < kGroups[g]; ++i, ++at)
            if (at >= text.size() || !std::iswxdigit(static_cast<std::wint_t>(text[at])))
                return false;
    }
    // Rejects anything left over after the last group, such as a closing brace without an opening
    // one.
    return at == text.size();
}

// Versions need not be sorted; their own less-than decides. With no versions, latest is left
// unchanged.
bool CEncCell::GetLatestVersion(CEncCellVersion& latest) const
{
    if (Versions.empty())
        return false;
    latest = *std::max_element(Versions.begin(), Versions.end());
    return true;
}

std::vector<geo::CGeoArea_Cylindrical> CEncCell::GetCoverageAreas() const
{
    std::vector<geo::CGeoArea_Cylindrical> areas;
    areas.reserve(Coverages.size());
    // A polygon of fewer than three points encloses nothing and becomes a default area rather than
    // being dropped, so the result matches Coverages index by index.
    for (const CoveragePolygon& polygon : Coverages)
        areas.push_back(polygon.size() < 3 ? geo::CGeoArea_Cylindrical() : s57::MakeCoverageArea(polygon));
    return areas;
}

bool CEncCell::IntersectsAny(const std::vector<geo::CGeoArea_Cylindrical>& areas) const
{
    if (Coverages.empty() || areas.empty())
        return false;
    // Built once before the loops, as making the areas for each comparison would repeat the work.
    const std::vector<geo::CGeoArea_Cylindrical> own = GetCoverageAreas();
    for (const auto& area : areas)
        for (const auto& coverage : own)
            if (s57::CoverageAreasIntersect(coverage, area))
                return true;
    return false;
}

SCatalogCell CCatalog::FindCell(const std::wstring& name) const
{
    // The search key carries just a name, so the look-up relies on m_cells comparing cells by
    // Name. An unknown name gives a default SCatalogCell.
    CEncCell key;
    key.Name = name;
    const auto it = m_cells.find(key);
    if (it == m_cells.end())
        return {};
    return {m_provider, *it};
}

std::vector<std::wstring> CCatalog::GetSuppressedCellNames() const
{
    std::vector<std::wstring> names;
    for (const CEncCell& cell : m_cells)
        if (cell.Suppressed)
            names.push_back(cell.Name);
    return names;
}

// Resets the provider and version together with the cells, so FindCell can't pair a new cell with
// the old provider.
void CCatalog::Clear()
{
    m_version = 0;
    m_provider = SProvider();
    m_update = pvc::CDateTime();
    m_tagGroups.clear();
    m_cells.clear();
}

} // namespace nydrac
