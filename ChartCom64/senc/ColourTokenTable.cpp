#include "senc/ColourTokenTable.h"

#include <iterator>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace s57 {

namespace {

struct SColourTokenRow {
  int number;
  const wchar_t* name;
};

// The S-52 colour tokens in the order of their numbers, then the SDK's own:
// depvd, depsd, depss and depus shade the extra zones of the eight-zone
// depth shading (between the deep and very deep, slightly deep and deep,
// slightly shallow and safety, very shallow and shallow contours).
constexpr SColourTokenRow kBuiltInColourTokens[] = {
    {20, L"TRNSP"},  {21, L"NODTA"}, {22, L"BKAJ1"}, {23, L"BKAJ2"}, {24, L"CURSR"}, {25, L"CHBLK"},
    {26, L"CHGRD"},  {27, L"CHGRF"}, {28, L"CHRED"}, {29, L"CHGRN"}, {30, L"CHYLW"}, {31, L"CHMGD"},
    {32, L"CHMGF"},  {33, L"CHBRN"}, {34, L"CHWHT"}, {35, L"SCLBR"}, {36, L"CHCOR"}, {37, L"LITRD"},
    {38, L"LITGN"},  {39, L"LITYW"}, {40, L"ISDNG"}, {41, L"DNGHL"}, {42, L"TRFCD"}, {43, L"TRFCF"},
    {44, L"LANDA"},  {45, L"LANDF"}, {46, L"CSTLN"}, {47, L"SNDG1"}, {48, L"SNDG2"}, {49, L"DEPSC"},
    {50, L"DEPCN"},  {51, L"DEPDW"}, {52, L"DEPMD"}, {53, L"DEPMS"}, {54, L"DEPVS"}, {55, L"DEPIT"},
    {56, L"RADHI"},  {57, L"RADLO"}, {58, L"ARPAT"}, {59, L"NINFO"}, {60, L"RESBL"}, {61, L"ADINF"},
    {62, L"RESGR"},  {63, L"SHIPS"}, {64, L"PSTRK"}, {65, L"SYTRK"}, {66, L"PLRTE"}, {67, L"APLRT"},
    {68, L"UINFD"},  {69, L"UINFF"}, {70, L"UIBCK"}, {71, L"UIAFD"}, {72, L"UINFR"}, {73, L"UINFG"},
    {74, L"UINFO"},  {75, L"UINFB"}, {76, L"UINFM"}, {77, L"UIBDR"}, {78, L"UIAFF"}, {79, L"OUTLW"},
    {80, L"OUTLL"},  {81, L"RES01"}, {82, L"RES02"}, {83, L"RES03"}, {84, L"RES04"}, {85, L"RES05"},
    {86, L"MARBL"},  {87, L"MARCY"}, {88, L"MARMG"}, {89, L"MARWH"}, {90, L"depvd"}, {91, L"depsd"},
    {92, L"depss"},  {93, L"depus"}, {94, L"trblk"}, {95, L"trwht"}, {96, L"esyld"}, {97, L"catld"},
    {98, L"nunld"},  {99, L"bryel"}, {100, L"tidia"},
};
static_assert(std::size(kBuiltInColourTokens) == 81);

// Names order by their UTF-16 code units; the built-in and S-52 names are
// ASCII, where that is the order of std::wstring.
class CColourTokenTable {
public:
  CColourTokenTable() {
    for (const SColourTokenRow& row : kBuiltInColourTokens) m_byName.emplace(row.name, row.number);
  }

  int FromName(const std::wstring& name) const {
    std::shared_lock lock(m_mutex);
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? -1 : it->second;
  }

  bool NameOf(int number, std::wstring& name) const {
    std::shared_lock lock(m_mutex);
    for (const auto& [token, value] : m_byName)
      if (value == number) {
        name = token;
        return true;
      }
    return false;
  }

  bool Add(int number, const std::wstring& name) {
    std::unique_lock lock(m_mutex);
    if (const auto it = m_byName.find(name); it != m_byName.end()) return it->second == number;
    for (const auto& entry : m_byName)
      if (entry.second == number) return false;
    m_byName.emplace(name, number);
    return true;
  }

private:
  mutable std::shared_mutex m_mutex;
  std::map<std::wstring, int> m_byName;
};

CColourTokenTable& ColourTokens() {
  static CColourTokenTable table;
  return table;
}

} // namespace

int ColourTokenFromName(const std::wstring& name) { return ColourTokens().FromName(name); }

std::wstring ColourTokenName(int number) {
  std::wstring name;
  return ColourTokens().NameOf(number, name) ? name : std::wstring(L"Unknown");
}

bool SetColourTokenName(int number, const std::wstring& name) { return ColourTokens().Add(number, name); }

} // namespace s57
