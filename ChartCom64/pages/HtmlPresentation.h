// What the feature pages of one pick are made from: the features drawn at
// the picked point as a tree of records, the SENC they come from (its state
// and the pins that keep their cells loaded while the pages are read), the
// time and place of the pick, the display switches, the highlight and
// collection state, the formatters that write values, and a private
// temporary folder with a register of the files the pages refer to.
//
// Every page and paragraph builder is a member, or reaches the presentation
// through one. A link names a record by a handle (NodeArgument.h): a number
// that the presentation hands out for each record of a pick and looks up
// again, never an address, so a handle of an earlier pick or a made-up one
// names nothing. Used on the thread of the owning processor only.
#pragma once

#include "portrayal/FeatureInfo.h"
#include "portrayal/LightPolicy.h"
#include "senc/SencIteratorLookup.h"

#include <file/FileName.h>
#include <pvc/DateTime.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <pvc/GeoRect.h>
#include <pvc/NoticesToMarinersNumber.h>

#include <cstdint>
#include <functional>
#include <map>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dag {
class CLatLonFormatterDB;
}
namespace plat::gdi {
class Graphics;
}
namespace pvcui {
class CBrgFormatterAbsDB;
class CDateTimeFormatterDB;
class CDistanceFormatterDB;
}  // namespace pvcui

namespace s57 {

class CAstroEventsDescription;
class CCellDirectoryEntry;
class CFeature;
class CPresentationLibraries;
class CSenc;

// One raster chart as a chart source reports it: its number (the text the
// client's "gotoras:" command goes to), international number and
// description, the notice it is corrected to with that notice's date,
// whether it is up to date or withdrawn, its edition and raster issue
// dates, the CD it came on, when it was last updated, its country and
// producer, and whether it is installed.
struct SRasterChartEntry {
  std::wstring chart;
  std::wstring internationalNumber;
  std::wstring description;
  pvc::CNoticesToMarinersNumber correctedTo;
  pvc::CDateTime correctedToDate;
  bool upToDate = false;
  bool withdrawn = false;
  pvc::CDateTime editionDate;
  pvc::CDateTime rasterIssueDate;
  std::wstring cdNumber;
  pvc::CDateTime lastUpdatedOn;
  std::wstring country;
  std::wstring producer;
  bool installed = false;
};

// The charts a client can show for an area: the raster charts the AIO page
// lists for an area feature's rectangle, in the order to list them.
class CChartSource {
public:
  virtual ~CChartSource() = default;
  virtual std::vector<SRasterChartEntry> RasterChartsInArea(const pvc::CGeoRect& area) const = 0;
};

class CHtmlPresentation {
public:
  using CLightPolicy = CFeaturePageLightPolicy;

  // One feature drawn at the point, with the records of its slaves.
  struct SFeatureNode {
    SFeatureIdentifier identifier;
    uint8_t pointPriority = 0;
    uint8_t linePriority = 0;
    uint8_t areaPriority = 0;
    int32_t invisibilityReason = 0;
    int32_t drawnPrimitive = 0;
    double drawingValue = 0;
    std::vector<SFeatureNode> slaves;
    // Names the record in links; 0 in records not taken by a pick.
    uint64_t handle = 0;

    // Visible itself, or through a slave.
    bool HasVisiblePart() const;
    // Drawn itself, or through a slave.
    bool IsDrawn() const;
  };

  // An element of the highlighted set: ordered by feature identifier.
  struct SHighlightRecord {
    SFeatureIdentifier identifier;
    double drawingValue = 0;
    friend bool operator<(const SHighlightRecord& a, const SHighlightRecord& b) { return a.identifier < b.identifier; }
  };
  using HighlightSet = std::set<SHighlightRecord>;

  // The pages the link commands ask for.
  enum class EPage {
    Front,
    Notes,
    CautionArea,
    RestrictedArea,
    Image,
    ObjectClass,
    Attribute,
    AttributeSet,
    TidalStream,
    Aio,
    Feature,
    FeatureWithGeometry,
    AllObjectClasses,
    AllAttributes,
    Astro,
  };
  // What a page command carries: the record it names (null when the handle
  // names no record of the current pick), the text item or text argument,
  // and up to two numbers (codes, product, attribute set).
  struct SPageRequest {
    EPage page = EPage::Front;
    const SFeatureNode* node = nullptr;
    std::wstring text;
    int first = 0;
    int second = 0;
    bool showInvisible = false;
    bool showMetaAttributes = false;
    bool showSourceData = false;
  };
  using PageBuilder = std::function<std::wstring(CHtmlPresentation&, const SPageRequest&)>;

  // The temporary folder is made here: a private folder (mode 0700) in the
  // user's application data folder, else in the temporary folder.
  CHtmlPresentation(std::shared_ptr<pvcui::CDateTimeFormatterDB> dateTimes,
                    std::shared_ptr<pvcui::CDistanceFormatterDB> heights,
                    std::shared_ptr<pvcui::CDistanceFormatterDB> distances,
                    std::shared_ptr<dag::CLatLonFormatterDB> positions,
                    std::shared_ptr<pvcui::CBrgFormatterAbsDB> sectorBearings,
                    std::shared_ptr<const CPresentationLibraries> symbolLibraries,
                    std::shared_ptr<const CLightPolicy> lightPolicy, std::shared_ptr<const CChartSource> chartSource);
  // Deletes the temporary files and the folder; lets go of the pins.
  ~CHtmlPresentation();
  CHtmlPresentation(const CHtmlPresentation&) = delete;
  CHtmlPresentation& operator=(const CHtmlPresentation&) = delete;

  // Takes the features of a pick and its settings: the records (each with
  // a new handle), the SENC and the pins on the records' cells (those of
  // the previous pick are let go), the time and position, the colour (its
  // low 24 bits with alpha 255; the buttons on when its top byte is above
  // 0x10), the flags, and the collection map rebuilt.
  void SetFeatures(const std::vector<SFeatureInfo>& records, std::shared_ptr<CSenc> senc, uint8_t cellVersion,
                   uint32_t colour, uint8_t bearingResolution, const pvc::CDateTime& pickTime,
                   const pvc::CGeoPoint& position, bool simplifiedSymbols, bool symbolisedAreaBoundaries);

  // At least one record, or a defined position.
  bool HasContent() const;
  // Inserts the collection features among the records (not drawn
  // themselves, class C_AGGR, C_ASSO or C_STAC) into the collection map,
  // slaves too; an entry already there keeps its flag.
  void RegisterCollections(const std::vector<SFeatureNode>& records);
  static SFeatureIdentifier RecordKey(const SFeatureNode& record) { return record.identifier; }

  // The record of the current pick that the handle names; null for any
  // other handle.
  const SFeatureNode* FindNode(uint64_t handle) const;
  // The record's feature as the cell version choice finds it; null when its
  // cell is not loaded or has no such feature.
  const CFeature* FindRecordFeature(const SFeatureNode& record) const;
  // The SENC state the pins were taken on (null before a pick).
  const std::shared_ptr<CSencState>& GetSencState() const { return m_state; }

  void SetHighlighted(const HighlightSet& records) { m_highlighted = records; }
  const HighlightSet& GetHighlighted() const { return m_highlighted; }
  // Sets the flag of the key's collection entry; a key without one is ignored.
  void SetShowAll(const SFeatureIdentifier& key, bool expanded);
  const std::map<SFeatureIdentifier, bool>& GetCollections() const { return m_collections; }

  // The body in the page frame in the current palette's colours, with the
  // "home" and "back" links above (right-aligned) and below unless
  // withLinks is false.
  std::wstring FramePage(const std::wstring& body, bool withLinks) const;

  // The page the request asks for, from the builder set for its kind.
  // Throws env::CExceptionUser for a kind that has none.
  std::wstring BuildPage(const SPageRequest& request);
  void SetPageBuilder(EPage page, PageBuilder builder);

  // The feature page ("feature:" without, "featureg:" with the geometry):
  // the cell's product and usage, name and compilation scale, then the
  // text dump of every feature carrying the record's FOID in its cell and
  // the cells overlapping it ("Feature not found" when there is none),
  // and the link to the page of the other kind. The presentation builds
  // it for both kinds; a request without a record shows nothing.
  std::wstring FeaturePage(const SFeatureNode& record, bool showGeometry) const;

  // The file for the key (blanks, "/", "\", ".", "*" and "$" count as
  // "_"): the one registered for it, else a new, empty file in the
  // temporary folder. Throws when there is no temporary folder.
  std::wstring TemporaryFile(const std::wstring& key, const std::wstring& extension);
  // The picture of the record's feature, kind 0 (a picture of the feature,
  // ".jpg") or 1 (its light sector diagram, ".bmp"); another kind gets a
  // key and extension without prefix.
  std::wstring FeatureImageFile(int kind, const SFeatureNode& record);
  // The picture of a button: 0 "hl_nogeo", 1 "hl_area", 2 "hl_line", 3
  // "hl_point", 4 "viewinggroup", 5 "textgroup" (another kind the empty
  // key), all ".jpg".
  std::wstring IconFile(int kind);
  // Deletes every registered file (failures ignored) and empties the register.
  void DeleteTemporaryFiles();
  const std::map<std::wstring, std::wstring>& GetTemporaryFiles() const { return m_temporaryFiles; }
  // Empty when neither folder could be made.
  const file::CFolderName& GetTemporaryFolder() const { return m_temporaryFolder; }

  // --- Paging of collections
  // "&nbsp;&nbsp;&nbsp;" and the link "show all" ("morefeatures:") or, when
  // the collection is expanded, "show fewer" ("fewerfeatures:"), with the
  // record's node argument; empty for a record that is no collection.
  std::wstring FeatureSetPagingLink(const SFeatureNode& record) const;

  // --- Governing values. A key is the cell of the record described; the
  // picked meta feature of a class is the feature of the first top-level
  // record of the key's cell that is of the class and has the attribute.
  const CFeature* PickedMetaFeature(const SCellIdentifier& key, uint32_t objectClass, uint16_t attribute) const;
  // Of the feature, else of the picked M_SDAT, else the cell's SDAT, else 0;
  // VERDAT for ENC cells, soudat for the others.
  uint8_t SoundingDatum(const CFeature& feature, const SCellIdentifier& key) const;
  // VERDAT of the feature, else of the picked M_VDAT, else the cell's VDAT,
  // else 0.
  uint8_t VerticalDatum(const CFeature& feature, const SCellIdentifier& key) const;
  // The catalogue's meaning of the VERDAT code, else "&lt;unknown sounding
  // datum&gt;" / "&lt;unknown vertical datum&gt;"; markup-safe.
  static std::wstring SoundingDatumText(uint8_t code);
  static std::wstring VerticalDatumText(uint8_t code);
  // TECSOU of the feature, else of the picked M_QUAL, as escaped display
  // text; empty when neither has it.
  std::wstring SoundingTechnique(const CFeature& feature, const SCellIdentifier& key) const;
  // MARSYS of the feature, else of the picked M_NSYS, the same way.
  std::wstring MarksSystem(const CFeature& feature, const SCellIdentifier& key) const;
  // The unit of an accuracy value: HORACC and VERACC in the height unit,
  // SOUACC in the depth unit, POSACC by PUNITS (feature, M_UNIT, cell);
  // others metres.
  pvc::DistanceUnit AccuracyUnit(const CFeature& feature, const SCellIdentifier& key, uint16_t attribute) const;
  // The unit the feature's heights are given in: HUNITS of the feature,
  // else of the picked M_UNIT (2 feet, 501 nautical miles, 502 cables, 503
  // yards, others metres), else the cell's HUNI (2 feet, others metres),
  // else metres. A value that is no number counts as absent, so that the
  // governing unit applies rather than metres.
  pvc::DistanceUnit HeightUnitOf(const CFeature& feature, const SCellIdentifier& key) const;
  // The unit of its depths: DUNITS of the feature, else of the picked
  // M_UNIT, else the cell's DUNI (2, 4 and 501 fathoms, 3 feet, others
  // metres), else metres; a value that is no number counts as absent.
  pvc::DistanceUnit DepthUnit(const CFeature& feature, const SCellIdentifier& key) const;
  // The picked m_clas feature's display value of the security attribute,
  // else the cell's (its comment's key=value items), else empty; escaped.
  std::wstring GoverningSecurityValue(const SCellIdentifier& key, uint16_t attribute) const;
  // One line (label link, " : ", value) per governing security value of
  // secido, secpmk, secown and seccvt, joined with "<br />".
  std::wstring SecurityMarkings(const SCellIdentifier& key) const;
  // The lines of the feature's own security values that differ from the
  // governing ones.
  std::wstring FeatureSecurityMarkings(const CFeature& feature, const SCellIdentifier& key) const;
  // A point feature's position for "WGE" and " WGS84", then " (" and its
  // listed attributes' lines joined as AttributeLines joins them, and ")"
  // when there is one; empty for any other geometry.
  std::wstring PointPositionSummary(const CFeature& feature, const SCellIdentifier& key) const;
  // The position of PointPositionSummary alone; empty for any geometry but
  // a point.
  std::wstring PointPosition(const CFeature& feature) const;

  // --- Attribute lines: one attribute of a feature as a short line, the
  // attribute's label linked to its page, " : " and the value in the
  // user's display units; or, for category, shape, colour and name
  // attributes and the like, the value alone as the link (value-only). The
  // key is the cell of the record described (its product goes into the
  // links, its governing values into the units). Markup: chart texts are
  // escaped, blanks of a link text are "&nbsp;".
  struct SAttributeLine {
    std::wstring text;
    bool valueOnly = false;
  };
  // Empty (and not value-only) when the feature lacks the attribute, or a
  // number the value needs cannot be read from it.
  SAttributeLine AttributeLine(const CFeature& feature, const SCellIdentifier& key, uint16_t attribute) const;
  // The lines of the feature's listed attributes that have a place
  // (AttributeDisplayOrder with the meta-attribute switch), by place and in
  // stored order within one; two value-only lines in a row are joined with
  // ", ", any other two with "<br />".
  std::wstring AttributeLines(const CFeature& feature, const SCellIdentifier& key) const;
  // The "<br />"-separated lines of AttributeLines that do not begin any
  // line of the other text (lines of which end at "<br />" or LF).
  std::wstring AttributeLinesExcept(const CFeature& feature, const SCellIdentifier& key,
                                    const std::wstring& other) const;
  // AGENCY of the feature, else of the picked M_PROD, as an agency code
  // (0xFFFE for a text the table does not know); else the cell's producing
  // agency; 0 without a cell record.
  uint16_t ProducingAgency(const CFeature& feature, const SCellIdentifier& key) const;

  // --- Feature titles and paragraphs. Every paragraph opens with a first
  // line (the title, or a label line of its own), then the record's
  // buttons and links (RecordButtons, the paging links of a collection, the
  // "..." link), then lines joined with "<br />". A name or value of the
  // chart is escaped before it becomes markup.

  // The bold object class link (the class's description to "objclass:"
  // with the product), or the bold "Unknown object class " and the code for
  // a class the catalogue does not name; "&nbsp;&nbsp;&nbsp;(" + the
  // invisibility text + ")" unless the class is a collection; then OBJNAM
  // and NOBJNM (joined by " / ") as the bold name element of ": " + names.
  std::wstring FeatureTitle(const CFeature& feature, int productCode, int32_t invisibilityReason) const;
  // The paragraph of every class without one of its own: the title, the
  // buttons and links, a point's position, the attribute lines (each once:
  // not in a position summary as well),
  // "(heights relative to " the vertical datum ")" for a feature with a
  // height, "(depths relative to " the sounding datum ")" for a sounding or
  // a feature with DRVAL1, DRVAL2, VALDCO or VALSOU, and for an AML product
  // the feature's own security markings.
  std::wstring FeatureParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // The title (never with an invisibility text) and the buttons in a
  // "Large" division, then "<br /> "; no attribute lines.
  std::wstring LandAreaParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // "Spot height" (or "Contour " for a line) as the bold object class link
  // of LNDELV, then ELEVAT in the height unit of the feature written by the
  // height formatter, and the buttons, in a "Large" division; with ELEVAT
  // "(height relative to " the vertical datum ")" follows.
  std::wstring LandElevationParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // The highlight button (when show), the viewing group button and the text
  // group button of the record, without separators.
  std::wstring RecordButtons(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);

  // --- Depths, coastlines, caution and restricted areas. Depths and
  // heights are written in the height formatter's unit (whole feet when it
  // writes feet) as links to their attribute's page; names and chart texts
  // are escaped.

  // DEPARE: "Depth"/"Dries" and the range of DRVAL1 and DRVAL2 (without
  // sign), the name and the buttons in a "Large" division, then the
  // sounding datum and the quality lines.
  std::wstring DepthAreaParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // DEPCNT: "Depth"/"Dries" and VALDCO, or "Depth unknown"; the datum line.
  std::wstring DepthContourParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // DRGARE: "Dredged" to DRVAL1 (or between DRVAL1 and DRVAL2), signed.
  std::wstring DredgedAreaParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // COALNE: "Coastline" with ELEVAT as its height and the vertical datum.
  std::wstring CoastlineParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // SOUNDG: the depth of the picked sounding (the record's drawing value).
  std::wstring SoundingParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // The depth at the point: the depth two adjoining areas of one class and
  // cell share when the pick lies on their common edge, else the full
  // description of the first record; "No depth information" for none.
  std::wstring DepthSection(const std::vector<const SFeatureNode*>& depths);
  // A feature of the information overlay: title, buttons, the cells it
  // refers to (encaff) with a "more" link to its page, its attribute lines.
  std::wstring OverlayParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // An ENC caution area: the short INFORM and NINFOM and a "more" link; the
  // default paragraph for other products.
  std::wstring CautionAreaParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // An ENC restricted area: its category and restrictions, a "more" link
  // when it has more to show; the default paragraph for other products.
  std::wstring RestrictedAreaParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // The bold heading linked to CTNARE / RESARE, the records' descriptions
  // each followed by "<br />", and "<hr />"; empty when none is shown.
  std::wstring CautionAreasSection(const std::vector<const SFeatureNode*>& group);
  std::wstring RestrictedAreasSection(const std::vector<const SFeatureNode*>& group);
  // Each shown record's description followed by "<hr />".
  std::wstring FeatureListSection(const std::vector<const SFeatureNode*>& group);
  // The description of a record and its slaves: its class's paragraph
  // (when its subtree has a drawn feature, when forced, or for a top record
  // described anyway), the attribute lines the paragraph lacks with the
  // meta-attribute switch, its notes and picture (not for CTNARE and
  // RESARE), its source data block with the source data switch, or
  // "<FOID> not found" for a top record whose feature is missing; then the
  // lines all its slaves' descriptions share, and the rest of each in one
  // blockquote. Empty for a record not to be shown.
  std::wstring DescribeFeatureTree(const SFeatureNode& record, int depth, bool showHighlightButton, bool describeTop,
                                   bool forceOwn);

  // --- The groups of the picked features (FeatureGroups.cpp), the cell
  // table (CellTable.cpp) and the front page (FrontPage.cpp).

  // The records of a pick sorted into the groups the front page shows, in
  // the order it shows them. The records stay the presentation's.
  class CFeatureGroups {
  public:
    // Depth, land and skin-of-the-earth records with their sort priority,
    // ascending.
    std::vector<std::pair<const SFeatureNode*, int32_t>> depths;
    std::vector<const SFeatureNode*> marksSystems;        // M_NSYS
    std::vector<const SFeatureNode*> magneticVariations;  // MAGVAR
    std::vector<const SFeatureNode*> aids;                // aids to navigation, lights in sequence
    std::vector<const SFeatureNode*> restrictedAreas;     // RESARE of an ENC
    std::vector<const SFeatureNode*> cautionAreas;        // CTNARE of an ENC
    std::vector<const SFeatureNode*> points;
    std::vector<const SFeatureNode*> lines;
    std::vector<const SFeatureNode*> areas;
    std::vector<const SFeatureNode*> metadata;

    // The records of the depth list, in its order.
    std::vector<const SFeatureNode*> DepthRecords() const;
    // The first non-empty of the aids, points, lines and areas; empty when
    // all four are.
    std::vector<const SFeatureNode*> FirstFeatureGroup() const;
    // The cells of the depth list, the first feature group and the
    // metadata, each once, at its first appearance.
    std::vector<SCellIdentifier> CellIdentifiers() const;
  };

  // One cell of an overlay feature's summary.
  struct SCellSummaryEntry {
    SCellIdentifier cell;
    // The cell's directory entry; null when it is not installed or only
    // named.
    std::shared_ptr<const CCellDirectoryEntry> record;
    bool inArea = false;
    bool named = false;
    bool usageNamed = false;
  };

  // Whether the record shows as kind 1 point, 2 line or 3 area: drawn so
  // (visible), or with invisible features shown of that geometry itself,
  // or through a slave, recursively.
  static bool ShowsAs(const SFeatureNode& record, int kind, bool showInvisible, const CSencState* state,
                      uint8_t cellVersion);
  // Sorts the records into the groups; a record whose feature the state
  // does not hold is in none.
  static CFeatureGroups GroupFeatures(const std::vector<SFeatureNode>& records, bool showInvisible,
                                      uint8_t cellVersion, const CSencState* state);
  // For a noinfo, tempnm or prelnm feature: the installed cells whose
  // coverage meets its area and the cells its encaff names, by cell name;
  // empty for any other class.
  static std::vector<SCellSummaryEntry> AioCellSummary(const CFeature& feature, CSenc& senc);

  // The table of the cells: purpose, name, compilation scale, issue dates
  // and the installed edition, and a security column where a cell has
  // markings; empty for no cells.
  std::wstring CellTable(const std::vector<SCellIdentifier>& cells) const;

  // --- The catalogue pages (CataloguePages.cpp), in the frame with "home"
  // and "back". An attribute or object class for a product: a banner above
  // and below where the product does not allow it, the product row for
  // products other than the ENC, its name and acronym, its values (an
  // attribute) or attribute sets (a class; set C only with the metadata
  // attributes shown), its catalogue texts and the link to the list.
  std::wstring AttributePage(int attribute, int product);
  std::wstring ObjectClassPage(int objectClass, int product);
  // Every known attribute or class (not 45001) of the product by acronym.
  std::wstring AttributeListPage(int product);
  std::wstring ObjectClassListPage(int product);
  // The title and explanation of attribute set 0, 1 or 2; empty for others.
  std::wstring AttributeSetPage(int set);

  // --- The AIO page (AioPage.cpp), in the frame with "home" and "back":
  // for an area feature of the record, the cells of the navigational
  // purposes it includes that it names or that lie in its area, the cells
  // of other purposes in its area and the raster charts the chart source
  // lists for its rectangle, each with its edition, dates and age class and
  // a "GoTo" button when installed; then how recently the installed ones
  // were updated. A feature that is gone gives the empty heading and the
  // first table; no SENC, "<p>Nothing to display</p>". Chart texts are
  // escaped. The ages count back from now, or from the reference given.
  std::wstring AioPage(const SFeatureNode& record);
  std::wstring AioPage(const SFeatureNode& record, const pvc::CDateTime& reference);

  // The front page in the frame without "home" and "back": the first
  // section, then "<hr />" and the other two when either has text.
  std::wstring FrontPage(bool showInvisible, bool showMetaAttributes, bool showSourceData);
  struct SFrontPageSections {
    std::wstring first;
    std::wstring second;
    std::wstring third;
  };
  // The depth, marks and sky; the features, restricted and caution areas
  // and metadata; the source data, the cells and the switches. Stores the
  // switches first; without a SENC only "<p>Nothing to display</p>" and
  // the switches kept.
  SFrontPageSections FrontPageSections(bool showInvisible, bool showMetaAttributes, bool showSourceData);

  // --- Buttons. Each is a 16 x 16 picture in a temporary JPEG file, drawn
  // the first time its kind is needed and then shared by every page of the
  // presentation; none is written while the buttons are off (a colour whose
  // top byte is 0x10 or less).

  // "&nbsp;&nbsp;&nbsp;" and the picture of what was drawn under the pick
  // (kind by the record's drawn primitive: "hl_nogeo", "hl_area", "hl_line",
  // "hl_point"), pressed when the record's feature is highlighted, whose
  // click sends "highlight:" or "unhighlight:" with the node argument;
  // empty when show is false or the buttons are off.
  std::wstring HighlightButton(const CFeature& feature, const SFeatureNode& record, bool show);
  // "&nbsp;" and the picture whose click sends "showviewinggroup:" or
  // "showtextgroup:" with the group of the feature's look-up entry (the
  // second library's for an AML product when there is one); empty when
  // the buttons are off, there is no library or entry, or the group is 1
  // or less.
  std::wstring ViewingGroupButton(const CFeature& feature, const SCellIdentifier& key);
  std::wstring TextGroupButton(const CFeature& feature, const SCellIdentifier& key);
  // The registered file of a button picture kind (IconFile's kinds), or of
  // the record's picture of a kind (FeatureImageFile's); empty when none
  // is registered. Nothing is registered by asking.
  std::wstring CachedButtonImage(int kind) const;
  std::wstring CachedFeatureImage(int kind, const SFeatureNode& record) const;

  // --- A feature's files (FeatureFiles.h) and the pages about them. Only
  // the record's own files are served; file texts are escaped.

  // The picture PICREP names: inline ("<img src='" + file URL + "'>"),
  // through a JPEG copy unless a page shows its format, at " width=200"
  // inside an "image:" link when it is wider; a picture that cannot be
  // decoded gets the "Image" attribute link and a "view" link that opens
  // it, when the desktop may; else empty.
  std::wstring PictureParagraph(const CFeature& feature, const SFeatureNode& record);
  // INFORM, the excerpt of the TXTDSC file (or a "Notes" link that opens a
  // document), NINFOM and the NTXTDS file likewise, joined with "<br />";
  // an information text that its file begins with is left out.
  std::wstring NotesParagraph(const CFeature& feature, const SFeatureNode& record) const;
  // The record's notes file (file: its TXTDSC or NTXTDS path) as text
  // under the feature's title, in the frame.
  std::wstring NotesPage(const SFeatureNode& record, const std::wstring& file) const;
  // The image page template showing the record's picture (file: its
  // PICREP path or the JPEG copy registered for it).
  std::wstring ImagePage(const SFeatureNode& record, const std::wstring& file) const;
  // A caution or restricted area: title, buttons, attribute lines, the
  // information texts with their files' text, the national ones, the
  // picture, in the frame.
  std::wstring AreaPage(const SFeatureNode& record);
  std::wstring CtnarePage(const SFeatureNode& record);
  std::wstring ResarePage(const SFeatureNode& record);

  // --- Lights and tidal streams (LightParagraphs.cpp, TidalStreamPage.cpp).
  // The paragraph of a light or fog signal: the title, the buttons and the
  // "..." link, a point's position, then for each description the light
  // policy gives: the description linked to LITCHR (CATFOG for a fog
  // signal), the rhythm diagram and the attribute lines; then the heights'
  // datum and an AML product's security markings. Without a policy, or
  // without a description, no description, diagram or attribute lines.
  std::wstring LightParagraph(const CFeature& feature, const SFeatureNode& record, bool showHighlightButton);
  // The img element (a file URL) and "<br />" of the record's rhythm
  // diagram of the text ("description @ sequence"), drawn by the light
  // policy on display colour 18 into a BMP the first time and reused after;
  // empty without a policy, a temporary folder or the feature, and when the
  // policy does not draw.
  std::wstring LightDiagramParagraph(const SFeatureNode& record, const std::wstring& diagramText);
  // The tidal stream page of a "tidalStream:" argument (station id, name,
  // middle label, then direction and rate pairs): the hours around the
  // middle row in a table, or "Unknown stream data format" and the
  // argument for an even count of pairs. Every item is escaped.
  std::wstring TidalInfoPage(const std::wstring& argument) const;

  // --- The sky and the marks (SkySummary.cpp, MoonPicture.cpp, AstroPage.cpp).
  // The class link "Magnetic variation", then from VALMAG ":  " the
  // variation in whole minutes, " in " RYRMGV and ", changing by " VALACM
  // " annually" (each linked to its attribute), the buttons and the "..."
  // link, and an AML product's security markings.
  std::wstring MagneticVariationParagraph(const CFeature& feature, const SFeatureNode& record,
                                          bool showHighlightButton);
  // The class link "Navigational system of marks", ":&nbsp;&nbsp;&nbsp;",
  // the system in bold, the direction of buoyage (ORIENT) in bold, the
  // buttons and the "..." link.
  std::wstring NavigationalSystemParagraph(const CFeature& feature, const SFeatureNode& record,
                                           bool showHighlightButton);
  // The MAGVAR records' descriptions (each text once), else the model's
  // variation at the pick; then the next nautical twilight (or "No nautical
  // sun rise or sun set today") and the "more" link to the astro page.
  // Without a pick time or position: the descriptions, or "Magnetic
  // variation not known", and "<br />".
  std::wstring AstroSummarySection(const std::vector<const SFeatureNode*>& group);
  // The M_NSYS records' descriptions in the order of their plain texts, a
  // text contained in the next one left out; "Navigational system of marks
  // not known" for none; then "<br />".
  std::wstring NavigationalSystemSection(const std::vector<const SFeatureNode*>& group);
  // The img element (a file URL) and "<br />" of the moon as it stands in
  // the sky at the pick, written as JPEG each time; empty without a pick
  // time, position or temporary folder.
  std::wstring MoonPictureParagraph();
  // The astro page: the pick time and zone, the full moon and phase, the
  // moon's position, its picture, the sun's position and the events of
  // today and the next six days.
  std::wstring AstroPage();
  // The sentences of the sky at the pick, written into the stream with the
  // presentation's date-time formatters.
  CAstroEventsDescription MakeAstroDescription(std::wostream& out) const;

  const std::vector<SFeatureNode>& GetFeatures() const { return m_features; }
  const std::shared_ptr<CSenc>& GetSenc() const { return m_senc; }
  const pvc::CDateTime& GetPickTime() const { return m_pickTime; }
  const pvc::CGeoPoint& GetPosition() const { return m_position; }
  uint32_t GetHighlightColour() const { return m_highlightColour; }
  bool ButtonsEnabled() const { return m_buttonsEnabled; }
  uint8_t GetBearingResolution() const { return m_bearingResolution; }
  uint8_t GetCellVersion() const { return m_cellVersion; }
  bool HasInvisibleFeatures() const { return m_hasInvisibleFeatures; }
  bool SimplifiedSymbols() const { return m_simplifiedSymbols; }
  bool SymbolisedAreaBoundaries() const { return m_symbolisedAreaBoundaries; }

  // The display switches as the front page stores them.
  void SetDisplaySwitches(bool showInvisible, bool showMetaAttributes, bool showSourceData);
  bool ShowInvisible() const { return m_showInvisible; }
  bool ShowMetaAttributes() const { return m_showMetaAttributes; }
  bool ShowSourceData() const { return m_showSourceData; }

  const std::shared_ptr<pvcui::CDateTimeFormatterDB>& DateTimeFormats() const { return m_dateTimes; }
  const std::shared_ptr<pvcui::CDistanceFormatterDB>& HeightFormats() const { return m_heights; }
  const std::shared_ptr<pvcui::CDistanceFormatterDB>& DistanceFormats() const { return m_distances; }
  const std::shared_ptr<dag::CLatLonFormatterDB>& PositionFormats() const { return m_positions; }
  const std::shared_ptr<pvcui::CBrgFormatterAbsDB>& SectorBearingFormats() const { return m_sectorBearings; }
  const std::shared_ptr<const CPresentationLibraries>& SymbolLibraries() const { return m_symbolLibraries; }
  const std::shared_ptr<const CLightPolicy>& LightPolicy() const { return m_lightPolicy; }
  const std::shared_ptr<const CChartSource>& ChartSource() const { return m_chartSource; }
  // The date-time formatter set the pages write dates with: the client's,
  // else a default one (UTC) of this presentation.
  pvcui::CDateTimeFormatterDB& DateFormatsOrDefault() const;

private:
  struct SPin {
    CSencState::CCellSlot* slot;
    int kind;
  };

  // The lines of the feature's listed attributes by place, and lines by
  // place joined as AttributeLines joins them.
  std::map<int, std::vector<SAttributeLine>> ListedAttributeLines(const CFeature& feature,
                                                                 const SCellIdentifier& key) const;
  static std::wstring JoinAttributeLines(const std::map<int, std::vector<SAttributeLine>>& places);
  // The register's key of a temporary file's key; of a feature picture
  // (with its extension); of a button picture.
  static std::wstring RegisterKey(const std::wstring& key);
  static std::wstring FeatureImageKey(int kind, const SFeatureNode& record, std::wstring& extension);
  static std::wstring IconKey(int kind);
  // The file of the button picture kind, drawn by draw on the button face
  // and written when the kind has none yet; empty without a temporary
  // folder.
  std::wstring ButtonImageFile(int kind, const std::function<void(plat::gdi::Graphics&)>& draw);
  // The viewing (false) or text (true) group of the feature's look-up entry;
  // 0 without a library or entry.
  int32_t PortrayalGroup(const CFeature& feature, const SCellIdentifier& key, bool textGroup) const;
  std::wstring GroupButton(const CFeature& feature, const SCellIdentifier& key, bool textGroup);
  void NumberRecords(std::vector<SFeatureNode>& records);
  static void PinCells(CSencState& state, int kind, const std::vector<SFeatureNode>& records,
                       std::vector<SPin>& pins, std::set<SCellIdentifier>& done);
  void ReleasePins();

  std::map<std::wstring, std::wstring> m_temporaryFiles;
  file::CFolderName m_temporaryFolder;
  std::vector<SFeatureNode> m_features;
  std::shared_ptr<CSenc> m_senc;
  // The state the records' cells are pinned on, and the pins.
  std::shared_ptr<CSencState> m_state;
  std::vector<SPin> m_pins;
  pvc::CDateTime m_pickTime;
  pvc::CGeoPoint m_position;
  HighlightSet m_highlighted;
  std::map<SFeatureIdentifier, bool> m_collections;
  uint32_t m_highlightColour = 0xFF000000u;
  bool m_buttonsEnabled = true;
  uint8_t m_bearingResolution = 0;
  bool m_showMetaAttributes = false;
  bool m_showSourceData = false;
  bool m_showInvisible = false;
  bool m_hasInvisibleFeatures = false;
  uint8_t m_cellVersion = 0;
  bool m_simplifiedSymbols = false;
  bool m_symbolisedAreaBoundaries = false;
  std::shared_ptr<pvcui::CDateTimeFormatterDB> m_dateTimes;
  std::shared_ptr<pvcui::CDistanceFormatterDB> m_heights;
  std::shared_ptr<pvcui::CDistanceFormatterDB> m_distances;
  std::shared_ptr<dag::CLatLonFormatterDB> m_positions;
  std::shared_ptr<pvcui::CBrgFormatterAbsDB> m_sectorBearings;
  std::shared_ptr<const CPresentationLibraries> m_symbolLibraries;
  std::shared_ptr<const CLightPolicy> m_lightPolicy;
  std::shared_ptr<const CChartSource> m_chartSource;
  // Made when a page needs dates and the client gave no formatter set.
  mutable std::unique_ptr<pvcui::CDateTimeFormatterDB> m_defaultDates;

  // Handles of the current pick: the pick's number in the high 32 bits,
  // the record's place in a depth-first walk (from 1) in the low ones.
  uint32_t m_pickNumber = 0;
  std::map<uint64_t, const SFeatureNode*> m_nodes;
  std::map<EPage, PageBuilder> m_builders;
};

// True when the folder exists or was made; an error of the env family is
// dropped with the steps it left on the thread's context trail.
bool EnsureFolder(const file::CFolderName& folder);

// A display colour of the page frame: the fixed day colour through the
// current display palette's colour translation when there is a palette
// subject (so pages dim with the chart), else the day colour.
uint32_t PageDisplayColour(int32_t index);

}  // namespace s57
