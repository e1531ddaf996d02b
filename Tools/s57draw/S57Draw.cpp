// s57draw: draws a SENC's S-57 cells through the SDK's chart draw into a
// PNG, headless, and answers which features are drawn at a pixel.
//
//   s57draw SENC OUT.png [options]
//     --cell NAME        centre on the cell; its compilation scale unless
//                        --scale is given; its extent's size unless --size
//     --centre LAT,LON   the view's centre in degrees
//     --scale N          the display scale denominator
//     --size WxH         the picture's size in pixels (default 1024x768)
//     --dpi N            the device resolution (default 96)
//     --palette P        DAY, DUSK or NIGHT (default DAY)
//     --all-groups       every viewing and text group on
//     --library N        the presentation library type (default 8)
//     --hit X,Y          prints the features drawn at the pixel (mark all)
//     --hit-radius R     widens the pixel of --hit by R pixels each side
//     --pages            with --hit, writes the feature pages of the pick
//                        beside the PNG: OUT_front.html and OUT_astro.html
//     --find CLASS       prints the pixel of each point feature of the
//                        class (acronym) in the view
//     --cells            lists the SENC's cells and stops
//   The display settings a mariner changes (the defaults otherwise):
//     --settings FILE    a display settings XML text read over the defaults
//     --depth-zones N    2 or 4 depth shades
//     --safety-depth M, --safety-contour M, --shallow-contour M,
//     --deep-contour M   depths in metres (shallow <= safety <= deep)
//     --symbols S        simplified or paper (paper-chart point symbols)
//     --boundaries B     plain or symbolised area boundaries
//     --ignore-scamin    draws every feature whatever its SCAMIN
//     --texts T          all (every text group), important (the important
//                        texts only, groups 10 to 19) or none
//     --text-on LIST, --text-off LIST
//                        text groups (2 to 99, comma-separated) switched on
//                        or off after --texts
//     --library-file F   a presentation library file (DAI) in place of the
//                        built-in one; a file that is not whole is refused,
//                        the chart drawn with the built-in one, and the
//                        exit status is 1
//     --lookups          lists for each feature the picture draws in the
//                        view the look-up entry chosen and what it draws
//                        after the conditional symbology
//   With --library-file or --lookups the library's reports (names it lacks,
//   definitions that do not build, a refused file) go to stderr.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/PageText.h"
#include "portrayal/ChartDisplaySettingsXML.h"
#include "portrayal/DrawingList.h"
#include "portrayal/LightPolicy.h"
#include "portrayal/SencChartDraw.h"
#include "preslib/PresentationLibrary.h"
#include "senc/Senc.h"
#include "senc/ColourTokenTable.h"
#include "senc/SencIterator.h"

#include "ToolMain.h"

#include <dag/GridList.h>
#include <dag/HorizontalDatumSevenTerm.h>
#include <dag/LatLonFormatterDB.h>
#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Brush.h>
#include <plat/gdi/DeviceContext.h>
#include <plat/gdi/Graphics.h>
#include <pvcui/LatLonFormatterDB.h>
#include <qvx/ProgressMonitor.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>
#include <s57/store/CellDirectory.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kLargestSide = 6000;

using CToolChartDraw = s57::CSencChartDraw;

struct SOptions {
  std::string senc, out;
  std::wstring cell;
  std::optional<std::pair<double, double>> centre;
  std::optional<uint32_t> scale;
  std::optional<std::pair<int, int>> size;
  int dpi = 96;
  int palette = 0;
  bool allGroups = false;
  int library = 8;
  std::optional<std::pair<int, int>> hit;
  int hitRadius = 0;
  bool pages = false;
  std::wstring find;
  bool listCells = false;
  // The display settings.
  std::string settingsFile;
  std::optional<int> depthZones;
  std::optional<double> safetyDepth, safetyContour, shallowContour, deepContour;
  std::optional<bool> simplifiedSymbols, plainBoundaries;
  bool ignoreScamin = false;
  std::optional<std::string> texts;
  std::vector<int> textGroupsOn, textGroupsOff;
  std::string libraryFile;
  bool lookups = false;
};

constexpr const char* kUsage =
    "usage: s57draw SENC OUT.png [--cell NAME] [--centre LAT,LON] [--scale N] [--size WxH]\n"
    "       [--dpi N] [--palette DAY|DUSK|NIGHT] [--all-groups] [--library N] [--hit X,Y]\n"
    "       [--hit-radius R] [--pages] [--find CLASS] [--cells] [--settings FILE]\n"
    "       [--depth-zones 2|4] [--safety-depth M] [--safety-contour M] [--shallow-contour M]\n"
    "       [--deep-contour M] [--symbols simplified|paper] [--boundaries plain|symbolised]\n"
    "       [--ignore-scamin] [--texts all|important|none] [--text-on LIST] [--text-off LIST]\n"
    "       [--library-file FILE] [--lookups]\n";

bool ParsePair(const std::string& text, char separator, double& a, double& b) {
  const size_t at = text.find(separator);
  if (at == std::string::npos)
    return false;
  char* end = nullptr;
  const std::string first = text.substr(0, at), second = text.substr(at + 1);
  a = std::strtod(first.c_str(), &end);
  if (first.empty() || *end)
    return false;
  b = std::strtod(second.c_str(), &end);
  return !second.empty() && !*end && std::isfinite(a) && std::isfinite(b);
}

// "X,Y" of a pixel: whole decimal numbers, 0 up to below the largest side.
bool ParsePixel(const std::string& text, std::pair<int, int>& pixel) {
  const size_t at = text.find(',');
  if (at == std::string::npos)
    return false;
  const auto whole = [](const std::string& part, int& value) {
    if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos)
      return false;
    value = std::stoi(part);
    return value < kLargestSide;
  };
  return whole(text.substr(0, at), pixel.first) && whole(text.substr(at + 1), pixel.second);
}

// A depth in metres: finite, 0 to 12,000.
bool ParseDepth(const std::string& text, std::optional<double>& depth) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end || !std::isfinite(v) || v < 0 || v > 12000)
    return false;
  depth = v;
  return true;
}

// Text groups, 2 to 99, comma-separated.
bool ParseTextGroups(const std::string& text, std::vector<int>& groups) {
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(',', from);
    const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    char* end = nullptr;
    const long group = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end || group < 2 || group >= s57::CChartDisplaySettings::kTextGroupCount)
      return false;
    groups.push_back(int(group));
    if (comma == std::string::npos)
      return true;
    from = comma + 1;
  }
}

// The options s57draw takes: those without a value, then those with one.
const std::vector<tools::SOption> kOptions = {
    {"--all-groups"}, {"--pages"}, {"--cells"}, {"--ignore-scamin"}, {"--lookups"},
    {"--cell", true}, {"--centre", true}, {"--scale", true}, {"--size", true}, {"--dpi", true},
    {"--palette", true}, {"--library", true}, {"--hit", true}, {"--hit-radius", true}, {"--find", true},
    {"--settings", true}, {"--depth-zones", true}, {"--safety-depth", true}, {"--safety-contour", true},
    {"--shallow-contour", true}, {"--deep-contour", true}, {"--symbols", true}, {"--boundaries", true},
    {"--library-file", true}, {"--texts", true}, {"--text-on", true}, {"--text-off", true}};

// The options one by one in argv (each a known one, with its value where
// it takes one); positional holds the other words.
bool ParseArguments(int argc, char** argv, const std::vector<std::string>& positional, SOptions& o,
                    std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc)
        return std::nullopt;
      return std::string(argv[++i]);
    };
    double x = 0, y = 0;
    if (a == "--all-groups") {
      o.allGroups = true;
    } else if (a == "--pages") {
      o.pages = true;
    } else if (a == "--cells") {
      o.listCells = true;
    } else if (a == "--ignore-scamin") {
      o.ignoreScamin = true;
    } else if (a == "--lookups") {
      o.lookups = true;
    } else if (a.rfind("--", 0) == 0) {
      const auto v = value();
      if (!v) {
        error = "missing value of " + a;
        return false;
      }
      if (a == "--cell") {
        o.cell = plat::text::FromUtf8(*v);
      } else if (a == "--centre" && ParsePair(*v, ',', x, y) && std::fabs(x) <= 90 && std::fabs(y) <= 180) {
        o.centre = {x, y};
      } else if (a == "--scale" && std::atol(v->c_str()) > 0) {
        o.scale = uint32_t(std::atol(v->c_str()));
      } else if (a == "--size" && ParsePair(*v, 'x', x, y) && x >= 1 && y >= 1 && x <= kLargestSide &&
                 y <= kLargestSide) {
        o.size = {int(x), int(y)};
      } else if (a == "--dpi" && std::atoi(v->c_str()) > 0 && std::atoi(v->c_str()) <= 1200) {
        o.dpi = std::atoi(v->c_str());
      } else if (a == "--palette" && (*v == "DAY" || *v == "DUSK" || *v == "NIGHT")) {
        o.palette = *v == "DAY" ? 0 : *v == "DUSK" ? 3 : 4;
      } else if (a == "--library" && std::atoi(v->c_str()) >= 0 && std::atoi(v->c_str()) <= 13) {
        o.library = std::atoi(v->c_str());
      } else if (a == "--hit" && ParsePixel(*v, o.hit.emplace())) {
      } else if (a == "--hit-radius" && std::atoi(v->c_str()) >= 0 && std::atoi(v->c_str()) <= 100) {
        o.hitRadius = std::atoi(v->c_str());
      } else if (a == "--find") {
        o.find = plat::text::FromUtf8(*v);
      } else if (a == "--settings" && !v->empty()) {
        o.settingsFile = *v;
      } else if (a == "--depth-zones" && (*v == "2" || *v == "4")) {
        o.depthZones = std::atoi(v->c_str());
      } else if (a == "--safety-depth" && ParseDepth(*v, o.safetyDepth)) {
      } else if (a == "--safety-contour" && ParseDepth(*v, o.safetyContour)) {
      } else if (a == "--shallow-contour" && ParseDepth(*v, o.shallowContour)) {
      } else if (a == "--deep-contour" && ParseDepth(*v, o.deepContour)) {
      } else if (a == "--symbols" && (*v == "simplified" || *v == "paper")) {
        o.simplifiedSymbols = *v == "simplified";
      } else if (a == "--boundaries" && (*v == "plain" || *v == "symbolised")) {
        o.plainBoundaries = *v == "plain";
      } else if (a == "--texts" && (*v == "all" || *v == "important" || *v == "none")) {
        o.texts = *v;
      } else if (a == "--text-on" && ParseTextGroups(*v, o.textGroupsOn)) {
      } else if (a == "--text-off" && ParseTextGroups(*v, o.textGroupsOff)) {
      } else if (a == "--library-file" && !v->empty()) {
        o.libraryFile = *v;
      } else {
        error = "bad option " + a + " " + *v;
        return false;
      }
    }
  }
  if (positional.size() != (o.listCells ? 1u : 2u)) {
    error = "give the SENC folder and the PNG file";
    return false;
  }
  o.senc = positional[0];
  if (!o.listCells)
    o.out = positional[1];
  return true;
}

std::string Narrow(const std::wstring& w) { return plat::text::ToUtf8(w); }

void PrintNode(const s57::SDrawnFeature& node, int indent) {
  const std::wstring acronym =
      node.feature ? s57::CObjectClass::GetAcronym(s57::ObjectCode(node.feature->ObjectCode())) : L"?";
  const s57::SFoid foid = node.feature ? node.feature->Foid() : s57::SFoid{};
  std::printf("%*s%s %u/%u/%u state %d priorities point %d line %d area %d hit %d cell %s\n", indent, "",
              Narrow(acronym).c_str(), unsigned(foid.agen), unsigned(foid.fidn), unsigned(foid.fids), node.state,
              int(int8_t(node.pointPriority)), int(int8_t(node.linePriority)), int(int8_t(node.areaPriority)),
              node.hitKind, node.cell ? Narrow(node.cell->identifier.name).c_str() : "-");
  for (const s57::SDrawnFeature& related : node.related)
    PrintNode(related, indent + 2);
}

// The front page and the astro page of the pick, as a client shows them
// first: written beside the picture as OUT_front.html and OUT_astro.html.
bool WritePickPages(const SOptions& o, const std::vector<s57::SDrawnFeature>& tree,
                    const std::shared_ptr<s57::CSenc>& senc, const pvc::CGeoPoint& position) {
  std::vector<s57::SFeatureInfo> records;
  for (const s57::SDrawnFeature& node : tree)
    records.push_back(s57::SFeatureInfo::FromHit(node));
  // Positions as the SDK's library object sets them up.
  auto positions = std::make_shared<dag::CLatLonFormatterDB>(
      pvcui::MakeGeodeticFormatters(false, false), dag::GetNationalGrids(), dag::GetUtmGrids(),
      dag::GetBuiltInDatums(), dag::GetLowPriorityDatumCodes());
  positions->SetCurrentFormatIndex(6);
  positions->SetUseNationalGrid(false);
  positions->SetUseUniversalGrid(false);
  s57::CFeaturePropertiesHtmlProcessor processor(nullptr, nullptr, nullptr, positions, nullptr, nullptr,
                                                 std::make_shared<s57::CLightPolicy>(), nullptr, nullptr, nullptr);
  processor.ShowFeaturesAtPoint(records, senc, s57::CellVersion_Current, 0xFF000000u, 0, pvc::CDateTime::Now(),
                                position, false, false);
  std::filesystem::path stem(o.out);
  stem.replace_extension();
  std::vector<std::pair<std::string, std::wstring>> pages;
  for (const auto& [suffix, command] : {std::pair{"_front.html", L"home"}, std::pair{"_astro.html", L"astro"}}) {
    const auto page = processor.GetPage(command);
    pages.emplace_back(stem.string() + suffix, page ? page->GetText() : std::wstring());
  }
  // The pictures the pages show live in the processor's private folder,
  // which goes with it: copied beside the pages, the references made
  // relative.
  const std::filesystem::path pictures = stem.string() + "_files";
  std::filesystem::create_directories(pictures);
  for (const auto& [key, path] : processor.Presentation().GetTemporaryFiles()) {
    const std::filesystem::path from = Narrow(path);
    std::error_code failed;
    if (!std::filesystem::is_regular_file(from, failed)) continue;
    std::filesystem::copy_file(from, pictures / from.filename(), std::filesystem::copy_options::overwrite_existing,
                               failed);
    if (failed) continue;
    const std::wstring url = s57::FileUrl(path);
    const std::wstring relative = plat::text::FromUtf8((pictures.filename() / from.filename()).string());
    for (auto& [file, text] : pages)
      for (size_t at = text.find(url); at != std::wstring::npos; at = text.find(url, at + relative.size()))
        text.replace(at, url.size(), relative);
  }
  for (const auto& [file, text] : pages) {
    std::ofstream out(file, std::ios::binary);
    out << Narrow(text);
    if (!out.flush()) {
      std::fprintf(stderr, "s57draw: cannot write %s\n", file.c_str());
      return false;
    }
    std::printf("wrote %s\n", file.c_str());
  }
  return true;
}

// The display settings: the defaults, the settings file read over them,
// then the options. False, with the reason, for a file that cannot be read
// or contours out of order.
bool MakeSettings(const SOptions& o, s57::CChartDisplaySettings& settings, std::string& error) {
  if (o.allGroups) {
    settings.SetViewingGroupRange(0, s57::CChartDisplaySettings::kViewingGroupCount, true);
    settings.SetTextGroupRange(0, s57::CChartDisplaySettings::kTextGroupCount, true);
  }
  if (!o.settingsFile.empty()) {
    std::ifstream in(o.settingsFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      error = "cannot read the settings file " + o.settingsFile;
      return false;
    }
    try {
      s57::LoadChartDisplaySettingsXML(settings, plat::text::FromUtf8(bytes));
    } catch (const env::CExceptionBase& e) {
      error = "the settings file " + o.settingsFile + ": " + Narrow(e.GetProblem()) +
              (e.GetDetail().empty() ? "" : " - " + Narrow(e.GetDetail()));
      return false;
    }
  }
  if (o.depthZones)
    settings.NumDepthZones =
        *o.depthZones == 2 ? s57::CChartDisplaySettings::kTwoDepthZones : s57::CChartDisplaySettings::kFourDepthZones;
  if (o.safetyDepth)
    settings.SafetyDepthMetres = pvc::CDistance::Metres(*o.safetyDepth);
  if (o.safetyContour)
    settings.SafetyContourMetres = pvc::CDistance::Metres(*o.safetyContour);
  if (o.shallowContour)
    settings.ShallowContourMetres = pvc::CDistance::Metres(*o.shallowContour);
  if (o.deepContour)
    settings.DeepContourMetres = pvc::CDistance::Metres(*o.deepContour);
  if (o.simplifiedSymbols)
    settings.SimplifiedSymbols = *o.simplifiedSymbols;
  if (o.plainBoundaries)
    settings.SymbolisedAreaBoundaries = !*o.plainBoundaries;
  if (o.ignoreScamin)
    settings.IgnoreScamin = true;
  if (o.texts) {
    settings.SetTextGroupRange(0, s57::CChartDisplaySettings::kTextGroupCount, *o.texts == "all");
    if (*o.texts == "important")
      settings.SetTextGroupRange(10, 20, true);
  }
  for (const int group : o.textGroupsOn)
    settings.SetTextGroup(group, true);
  for (const int group : o.textGroupsOff)
    settings.SetTextGroup(group, false);
  const double shallow = settings.ShallowContourMetres.GetMetres();
  const double safety = settings.SafetyContourMetres.GetMetres();
  const double deep = settings.DeepContourMetres.GetMetres();
  if (!(shallow <= safety && safety <= deep)) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "the contours must lie shallow <= safety <= deep: shallow %g m, safety %g m, deep %g m", shallow,
                  safety, deep);
    error = text;
    return false;
  }
  return true;
}

// What one feature drew, in the notation of the instructions: the draw
// objects its look-up and conditional procedures made, drawn alone.
class CLookupList : public s57::CDrawingList {
public:
  std::vector<std::wstring> drawn;

protected:
  void RenderListSet(s57::CLayerSurface&, CListSet& set) override {
    for (const auto* o = set.fills.head; o; o = o->next)
      drawn.push_back(o->kind == 1 ? L"AP(" + (o->pattern ? o->pattern->Name() : L"?") + L")"
                                   : L"AC(" + s57::ColourTokenName(o->colour) +
                                         (o->transparency ? L"," + std::to_wstring(o->transparency) : L"") + L")");
    for (const TList<CLineObject>* lines : {&set.edgeLines, &set.lines})
      for (const auto* o = lines->head; o; o = o->next) {
        if (o->complex)
          drawn.push_back(L"LC(" + (o->lineStyle ? o->lineStyle->Name() : L"?") + L")");
        else if (o->colour1 != 20)
          drawn.push_back(L"LS(" + std::wstring(o->gap == 0 ? L"SOLD" : o->dash > o->gap ? L"DASH" : L"DOTT") +
                          L"," + std::to_wstring(std::lround(o->penWidth1)) + L"px," +
                          s57::ColourTokenName(o->colour1) + L")");
      }
    for (const TList<CSymbolObject>* symbols : {&set.symbols, &set.soundingSymbols})
      for (const auto* o = symbols->head; o; o = o->next)
        drawn.push_back(L"SY(" + (o->symbol ? o->symbol->Name() : L"?") +
                        (o->rotation != 0 ? L"," + std::to_wstring(std::lround(o->rotation)) : L"") + L")");
    for (const auto* o = set.numbers.head; o; o = o->next)
      drawn.push_back(L"SN(" + o->layout.digits + L")");
    for (const auto* o = set.texts.head; o; o = o->next)
      drawn.push_back(L"TX('" + o->text + L"'," + s57::ColourTokenName(o->colour) + L")");
  }
};

class CLookupSurface : public s57::CLayerSurface {
public:
  CLookupSurface() : m_bitmap(4, 4, plat::gdi::PixelFormat::Argb32), m_graphics(m_bitmap) {}
  plat::gdi::Graphics& Graphics() override { return m_graphics; }
  plat::gdi::ARGB Colour(int32_t, uint8_t alpha) const override { return plat::gdi::ARGB(alpha) << 24; }

private:
  plat::gdi::Bitmap m_bitmap;
  plat::gdi::Graphics m_graphics;
};

const char* TableName(int32_t table) {
  static const char* const names[] = {"SIMPLIFIED", "PAPER_CHART", "LINES", "SYMBOLIZED_BOUNDARIES",
                                      "PLAIN_BOUNDARIES"};
  return table >= 0 && table < 5 ? names[table] : "none";
}

std::string CategoryName(int32_t category) {
  static const char* const names[] = {"DISPLAYBASE", "STANDARD", "OTHER"};
  return category >= 0 && category < 3 ? names[category] : std::to_string(category);
}

// A feature of a cell: the cell's name and the feature's FOID.
using FeatureKey = std::tuple<std::wstring, uint32_t, uint32_t, uint32_t>;

FeatureKey KeyOf(const std::wstring& cell, const s57::CFeature& feature) {
  const s57::SFoid foid = feature.Foid();
  return {cell, unsigned(foid.agen), unsigned(foid.fidn), unsigned(foid.fids)};
}

// The features the picture shows: those drawn (state 0) anywhere in the
// view, related ones among them.
void AddDrawnFeatures(const std::vector<s57::SDrawnFeature>& nodes, std::set<FeatureKey>& drawn) {
  for (const s57::SDrawnFeature& node : nodes) {
    if (node.feature && node.cell && node.state == 0)
      drawn.insert(KeyOf(node.cell->identifier.name, *node.feature));
    AddDrawnFeatures(node.related, drawn);
  }
}

// One line per feature of the cells that the picture draws in the view:
// its look-up entry (table, priority, category, viewing group, instruction
// text) and what it draws.
void ListLookups(const std::shared_ptr<s57::CSenc>& senc, const std::wstring& onlyCell,
                 const std::shared_ptr<s57::CPresentationLibrary>& library, const s57::CChartDisplaySettings& settings,
                 const vc::CGeoPix_MercatorWGS84& view, const plat::gdi::RectL& rect,
                 const std::set<FeatureKey>& drawnInView) {
  const auto state = senc->GetState();
  CLookupSurface surface;
  size_t listed = 0;
  for (const auto& [id, slot] : state->GetSlots()) {
    if (!onlyCell.empty() && id.name != onlyCell)
      continue;
    const auto entry = senc->FindCellEntry(id);
    if (!entry)
      continue;
    s57::CSencFeatureIterator features(state, id, s57::CellVersion_Current);
    while (features.Next()) {
      const s57::CFeature* f = features.Current();
      if (!f || drawnInView.count(KeyOf(id.name, *f)) == 0)
        continue;
      const bool variant =
          f->Geometry() == s57::FG_Area ? !settings.SymbolisedAreaBoundaries : settings.SimplifiedSymbols;
      const s57::CSymbology* symbology = library->FindSymbology(*f, variant);
      if (!symbology)
        continue;
      CLookupList list;
      list.SetPresentationLibraries({library, nullptr});
      list.BeginPass(false, false, false, &view, &settings);
      list.BeginCell(entry.get(), false);
      list.AddFeature(*f);
      list.FinishBand(id.productAndUsage, 0, rect, true);
      list.DrawLayers(surface);
      list.Clear();
      if (list.drawn.empty())
        continue;
      std::wstring drawn;
      for (const std::wstring& piece : list.drawn)
        drawn += (drawn.empty() ? L"" : L";") + piece;
      const s57::SFoid foid = f->Foid();
      std::printf("lookup %s %s %u/%u/%u table %s priority %d category %s group %d: %s => %s\n",
                  Narrow(id.name).c_str(),
                  Narrow(s57::CObjectClass::GetAcronym(s57::ObjectCode(f->ObjectCode()))).c_str(),
                  unsigned(foid.agen), unsigned(foid.fidn), unsigned(foid.fids),
                  TableName(s57::CPresentationLibrary::TableFor(symbology->GetGeometry(),
                                                                symbology->IsSimplifiedTable())),
                  int(symbology->GetDisplayPriority()), CategoryName(symbology->GetDisplayCategory()).c_str(),
                  int(symbology->GetViewingGroup()), Narrow(symbology->GetInstructionText()).c_str(),
                  Narrow(drawn).c_str());
      ++listed;
    }
  }
  std::printf("look-ups listed: %zu features\n", listed);
}

int Run(const SOptions& o) {
  auto senc = std::make_shared<s57::CSenc>();
  senc->Open(file::CFolderName(plat::text::FromUtf8(o.senc + (o.senc.back() == '/' ? "" : "/"))), false);
  const auto state = senc->GetState();
  if (o.listCells) {
    for (const auto& [id, slot] : state->GetSlots()) {
      const auto entry = senc->FindCellEntry(id);
      std::printf("%s 0x%04X 1:%u\n", Narrow(id.name).c_str(), unsigned(id.productAndUsage),
                  entry ? unsigned(entry->compilationScale) : 0u);
    }
    return 0;
  }

  // The view: the cell's centre and compilation scale, or as given.
  double lat = 0, lon = 0;
  uint32_t scale = o.scale.value_or(0);
  std::pair<int, int> size = o.size.value_or(std::pair<int, int>{1024, 768});
  const double pixelMetres = 0.0254 / o.dpi;
  if (!o.cell.empty()) {
    std::shared_ptr<const s57::CCellDirectoryEntry> entry;
    for (const auto& [id, slot] : state->GetSlots())
      if (id.name == o.cell)
        entry = senc->FindCellEntry(id);
    if (!entry) {
      std::fprintf(stderr, "s57draw: no cell %s in the SENC\n", Narrow(o.cell).c_str());
      return 1;
    }
    const pvc::CGeoRect& r = entry->extent;
    lat = (double(r.latN) + r.latS) * 0.5e-7;
    lon = (double(r.lonE) + r.lonW) * 0.5e-7;
    if (!o.scale)
      scale = entry->compilationScale ? entry->compilationScale : 10000;
    if (!o.size) {
      // The extent's size on the screen at the scale, with a margin.
      const double metresPerDegree = 1852.0 * 60.0;
      const double w = (double(r.lonE) - r.lonW) * 1e-7 * metresPerDegree * std::cos(lat * M_PI / 180.0);
      const double h = (double(r.latN) - r.latS) * 1e-7 * metresPerDegree;
      size = {std::clamp(int(w / scale / pixelMetres * 1.1) + 16, 64, kLargestSide),
              std::clamp(int(h / scale / pixelMetres * 1.1) + 16, 64, kLargestSide)};
    }
  }
  if (o.centre) {
    lat = o.centre->first;
    lon = o.centre->second;
  }
  if (scale == 0)
    scale = 50000;

  if (o.hit && (o.hit->first >= size.first || o.hit->second >= size.second)) {
    std::fprintf(stderr, "s57draw: --hit %d,%d is outside the %dx%d picture\n", o.hit->first, o.hit->second,
                 size.first, size.second);
    return tools::kUsageError;
  }

  vc::CGeoPix_MercatorWGS84 view;
  view.SetSize({size.first, size.second});
  view.SetPixelSizeMetres(pvc::CDistance::Metres(pixelMetres));
  view.SetDisplayScale(scale, {-1, -1});
  view.SetPosition(pvc::CGeoPoint(lat, lon), {-1, -1});

  s57::CChartDisplaySettings settings;
  std::string settingsError;
  if (!MakeSettings(o, settings, settingsError)) {
    std::fprintf(stderr, "s57draw: %s\n", settingsError.c_str());
    return tools::kUsageError;
  }
  qvx::CProgressMonitor monitor;
  std::shared_ptr<s57::CPresentationLibrary> library;
  try {
    library = std::make_shared<s57::CPresentationLibrary>(o.library, monitor, 0, plat::text::FromUtf8(o.libraryFile));
  } catch (const env::CExceptionUser& e) {
    if (o.libraryFile.empty())
      throw;
    // The file the user gave and why it cannot be used; the trail would
    // only repeat the file's name.
    env::TakeContextTrail(env::ThreadContextTrail());
    std::fprintf(stderr, "s57draw: cannot use the presentation library file %s: %s%s\n", o.libraryFile.c_str(),
                 Narrow(e.GetProblem()).c_str(), e.GetDetail().empty() ? "" : (" (" + Narrow(e.GetDetail()) + ")").c_str());
    return 1;
  }
  CToolChartDraw draw;
  draw.SetSenc(senc);
  draw.SetPresentationLibrary(library);
  draw.SetDisplaySettings(settings);
  draw.SetColourScheme({o.palette, 1.0, 1.0});
  draw.PrepareDraw({0.0f, 0.0f}, o.dpi);

  const plat::gdi::RectL rect{0, 0, size.first, size.second};
  auto dc = plat::gdi::DeviceContext::CreatePng(o.out, size.first, size.second);
  if (!dc) {
    std::fprintf(stderr, "s57draw: cannot write %s\n", o.out.c_str());
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  {
    plat::gdi::Graphics graphics(*dc);
    const uint32_t background = draw.BackgroundColour();
    // COLORREF (red low) to ARGB.
    const plat::gdi::ARGB argb = 0xFF000000u | ((background & 0xFFu) << 16) | (background & 0xFF00u) |
                                 ((background >> 16) & 0xFFu);
    plat::gdi::SolidBrush brush(argb);
    graphics.FillRectangle(brush, plat::gdi::RectF{0, 0, float(size.first), float(size.second)});
    draw.Draw(graphics, rect, rect, view, true);
    graphics.Flush();
  }
  draw.AfterDraw(true);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (dc->Close() != plat::gdi::Status::Ok) {
    std::fprintf(stderr, "s57draw: cannot write %s\n", o.out.c_str());
    return 1;
  }
  std::printf("drew %s at 1:%u, %d x %d pixels, %d dpi, palette %d, in %.0f ms to %s\n",
              o.cell.empty() ? "the SENC" : Narrow(o.cell).c_str(), unsigned(scale), size.first, size.second, o.dpi,
              o.palette, ms, o.out.c_str());
  if (const auto overscale = draw.OverscaleFactor(scale))
    std::printf("overscale x%.2f\n", *overscale);
  if (o.lookups) {
    std::vector<s57::SDrawnFeature> tree;
    draw.QueryDrawnFeatures(tree, rect, view, false, &draw, true);
    std::set<FeatureKey> drawnInView;
    AddDrawnFeatures(tree, drawnInView);
    ListLookups(senc, o.cell, library, settings, view, rect, drawnInView);
  }
  // The library's reports (a refused file, definitions and names drawn as
  // QUESMRK1) for a library file the user gave, and with the look-ups; the
  // built-in library's own are known.
  if (!o.libraryFile.empty() || o.lookups)
    for (const std::wstring& problem : library->GetProblems())
      std::fprintf(stderr, "s57draw: %s\n", Narrow(problem).c_str());

  if (!o.find.empty()) {
    const uint32_t code = s57::CObjectClass::FromAcronym(o.find);
    for (const auto& [id, slot] : state->GetSlots()) {
      s57::CSencFeatureIterator features(state, id, s57::CellVersion_Current);
      while (features.Next()) {
        const s57::CFeature* f = features.Current();
        if (!f || f->ObjectCode() != code || f->Geometry() != s57::FG_Point)
          continue;
        plat::gdi::PointF at;
        const pvc::CGeoPos position = static_cast<const s57::CFeature_Point&>(*f).Position();
        view.PointPos(at, position);
        if (at.X >= 0 && at.Y >= 0 && at.X < size.first && at.Y < size.second)
          std::printf("%s %s %u at %.0f,%.0f (%.7f,%.7f)%s\n", Narrow(o.find).c_str(), Narrow(id.name).c_str(),
                      unsigned(f->Foid().fidn), at.X, at.Y, position.lat * 1e-7, position.lon * 1e-7,
                      f->HasSlaveArray() ? " with related features" : "");
      }
    }
  }
  if (o.hit) {
    std::vector<s57::SDrawnFeature> tree;
    const auto [x, y] = *o.hit;
    const int r = o.hitRadius;
    draw.QueryDrawnFeatures(tree, {x - r, y - r, x + r + 1, y + r + 1}, view, true, &draw, false);
    std::printf("features drawn at %d,%d: %zu\n", x, y, tree.size());
    for (const s57::SDrawnFeature& node : tree)
      PrintNode(node, 2);
    if (o.pages) {
      pvc::CGeoPos picked;
      view.PixelToGeoPos(picked, plat::gdi::PointF{float(x), float(y)});
      if (!WritePickPages(o, tree, senc, pvc::CGeoPoint(picked.lat * 1e-7, picked.lon * 1e-7)))
        return 1;
    }
  }
  return library->IsLibraryFileRefused() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
  return tools::RunTool("s57draw", kUsage, argc, argv, [&] {
    const tools::CCommandLine words(std::vector<std::string>(argv + 1, argv + argc), kOptions);
    tools::CArgumentVector given("s57draw", words.GivenOptions());
    SOptions options;
    std::string error;
    if (!ParseArguments(given.Count(), given.Values(), words.Words(), options, error)) {
      std::fprintf(stderr, "s57draw: %s\n", error.c_str());
      return tools::kUsageError;
    }
    return Run(options);
  });
}
