// Features of hand-made coverages: id columns, feature and join tables with
// and without thematic indexes, tiles, texts, faces, descriptions and dumps.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include <plat/Text.h>
#include <vpf/Coverage.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>

#include "VpfTestSupport.h"

namespace vpffeature_test {

namespace fs = std::filesystem;
using vpftest::Degrees;
using vpftest::Float;
using vpftest::Int16;
using vpftest::Int32;
using vpftest::MakeTable;
using vpftest::Text;

// A coordinate (longitude first) of a C field.
std::string Pos(float lon, float lat)
{
    return Float(lon) + Float(lat);
}

// A thematic index keyed by 32-bit integers, sorted, each entry's ids
// stored after the directory.
std::string MakeIndex(const std::vector<std::pair<int32_t, std::vector<int32_t>>>& entries)
{
    std::string head = Int32(60) + Int32(static_cast<int32_t>(entries.size())) + Int32(0) + "II" + Int32(0) + "I" +
                       std::string(37, ' ') + "S" + std::string(3, ' ');
    int32_t offset = 60 + static_cast<int32_t>(entries.size()) * 12;
    std::string lists;
    for (const auto& [key, ids] : entries) {
        head += Int32(key) + Int32(offset) + Int32(static_cast<int32_t>(ids.size()));
        for (int32_t id : ids)
            lists += Int32(id);
        offset += static_cast<int32_t>(ids.size()) * 4;
    }
    return head + lists;
}

const std::string kIdColumn = "id=I,1,P,Row ID,-,-,-";
const std::string kCodeColumn = "f_code=T,5,N,FACC Code,-,-,-";

// A library folder with one coverage "cov" (untiled: no tile reference).
class VpfHandMadeCoverage : public ::testing::Test {
protected:
    VpfHandMadeCoverage()
    {
        fs::create_directories(Cov());
        m_library = vc::CRefPtr<vpf::CLibrary>(
            new vpf::CLibrary(m_root.Wide(), L"lib", pvc::CGeoRect::WholeWorld(), nullptr));
        m_coverage = vc::CRefPtr<vpf::CCoverage>(new vpf::CCoverage(m_library.get(), L"cov", nullptr));
    }

    fs::path Cov() const { return m_root.Path() / "lib/cov"; }
    void Write(const std::string& name, const std::string& bytes) const
    {
        fs::create_directories((Cov() / name).parent_path());
        vpftest::WriteBytes(Cov() / name, bytes);
    }

    // An entity node table of nodes at the positions (longitude, latitude).
    void WriteNodes(const std::string& name, const std::vector<std::pair<float, float>>& positions,
                    const std::vector<std::string>& extraColumns = {},
                    const std::vector<std::string>& extraFields = {}) const
    {
        std::vector<std::string> columns = {kIdColumn, "containing_face=I,1,N,-,-,-,-",
                                            "coordinate=C,1,N,-,-,-,-"};
        columns.insert(columns.end(), extraColumns.begin(), extraColumns.end());
        std::string records;
        for (size_t i = 0; i < positions.size(); ++i)
            records += Int32(static_cast<int32_t>(i + 1)) + Int32(1) + Pos(positions[i].first, positions[i].second) +
                       (i < extraFields.size() ? extraFields[i] : std::string());
        Write(name, MakeTable(columns, records));
    }

    // A feature table of rows (each row's fields after id and f_code).
    void WriteFeatures(const std::string& name, const std::vector<std::string>& columns,
                       const std::vector<std::string>& fields, const std::string& narrative = "-") const
    {
        std::vector<std::string> all = {kIdColumn, kCodeColumn};
        all.insert(all.end(), columns.begin(), columns.end());
        std::string records;
        for (size_t i = 0; i < fields.size(); ++i)
            records += Int32(static_cast<int32_t>(i + 1)) + "C" + std::to_string(i + 1) + "XXX" + fields[i];
        Write(name, MakeTable(all, records, "Features", narrative));
    }

    vc::CRefPtr<vpf::CPrimitivesFolder> Folder(int32_t tile = -1, const std::string& sub = std::string())
    {
        if (tile == -1)
            return vc::CRefPtr<vpf::CPrimitivesFolder>(new vpf::CPrimitivesFolder(m_coverage.get(), nullptr));
        return vc::CRefPtr<vpf::CPrimitivesFolder>(new vpf::CPrimitivesFolder(
            tile, m_coverage->Folder() + plat::text::FromUtf8(sub), m_coverage.get(), nullptr));
    }

    // "TABLE:id" of each feature the iterator gives.
    static std::vector<std::string> Walk(vpf::CPrimitivesFolder* folder, const pvc::CGeoRect& filter,
                                         vpf::FeatureTypeSet types)
    {
        std::vector<std::string> seen;
        vpf::CPrimitivesFolder::CFeatureIterator features(folder, filter, types);
        EXPECT_EQ(features.Current(), nullptr);
        while (features.Next())
            seen.push_back(plat::text::ToUtf8(features.Current()->TableName()) + ":" +
                           std::to_string(features.Current()->Id()));
        EXPECT_EQ(features.Current(), nullptr);
        EXPECT_FALSE(features.Next());
        return seen;
    }
    static std::vector<std::string> Batch(const vpf::CPrimitivesFolder::FeatureBatch& batch)
    {
        std::vector<std::string> seen;
        for (const auto& feature : batch)
            seen.push_back(plat::text::ToUtf8(feature->TableName()) + ":" + std::to_string(feature->Id()) + " " +
                           plat::text::ToUtf8(feature->FeatureCode()));
        return seen;
    }

    vpftest::CTempFolder m_root;
    vc::CRefPtr<vpf::CLibrary> m_library;
    vc::CRefPtr<vpf::CCoverage> m_coverage;
    const vpf::FeatureTypeSet m_all = vpf::FeatureTypeSet().set();
};

TEST_F(VpfHandMadeCoverage, IdColumnsOfThePrimitiveTableNameTheFeatures)
{
    // abc.pft has two rows; zz.pft does not exist. Node 5 lies outside the filter.
    WriteNodes("END", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {50, 50}}, {"abc.pft_id=I,1,N,-,-,-,-", "zz.pft_id=I,1,N,-,-,-,-"},
               {Int32(2) + Int32(1), Int32(0) + Int32(-1), Int32(-1) + Int32(0), Int32(3) + Int32(0),
                Int32(1) + Int32(1)});
    WriteFeatures("ABC.PFT", {}, {"", ""});
    // A feature table with the primitive key is not looked at when the
    // primitive table carries id columns.
    WriteFeatures("DEF.PFT", {"end_id=I,1,N,-,-,-,-"}, {Int32(1)});
    vc::CRefPtr<vpf::CPrimitivesFolder> folder = Folder();
    const pvc::CGeoRect filter = Degrees(10, -10, 10, -10);
    EXPECT_EQ(Walk(folder.get(), filter, m_all), (std::vector<std::string>{"abc.pft:2", "zz.pft:1"}));
    const vpf::CPrimitivesFolder::SPrimitiveSlot& slot = folder->Slot(vpf::FT_Node);
    EXPECT_TRUE(slot.hasIdColumns);
    ASSERT_EQ(slot.idColumns.size(), 2u);
    EXPECT_EQ(slot.idColumns[0].table, L"abc.pft");
    EXPECT_EQ(slot.idColumns[0].column, 4);
    EXPECT_TRUE(slot.classes.empty());
    vpf::CPrimitivesFolder::FeatureBatch batch;
    folder->AddNodeFeatures(batch, 1, filter);
    // The missing table gives a feature without a code.
    EXPECT_EQ(Batch(batch), (std::vector<std::string>{"abc.pft:2 C2XXX", "zz.pft:1 "}));
    batch.clear();
    folder->AddNodeFeatures(batch, 5, Degrees(60, 40, 60, 40));
    EXPECT_EQ(Batch(batch), (std::vector<std::string>{"abc.pft:1 C1XXX", "zz.pft:1 "}));
    // An empty type set, and a type whose primitive table is missing.
    EXPECT_TRUE(Walk(folder.get(), filter, vpf::FeatureTypeSet()).empty());
    EXPECT_TRUE(Walk(folder.get(), filter, vpf::FeatureTypeSet().set(vpf::FT_Edge)).empty());
}

TEST_F(VpfHandMadeCoverage, FeatureAndJoinTablesMapPrimitivesToRows)
{
    WriteNodes("END", {{1, 1}, {1, 1}, {1, 1}});
    // J.PFT is reached through J.PJT, whose second column holds its ids;
    // ids of no row (0, -4, 9) make nothing, and the rows of one primitive
    // come in feature-row order.
    WriteFeatures("J.PFT", {}, {"", "", ""});
    std::string join;
    const std::pair<int32_t, int32_t> joinRows[] = {{3, 1}, {1, 1}, {0, 2}, {-4, 2}, {9, 2}, {2, 3}};
    int32_t id = 0;
    for (const auto& [feature, node] : joinRows)
        join += Int32(++id) + Int32(feature) + Int32(node);
    Write("J.PJT", MakeTable({kIdColumn, "j.pft_id=I,1,N,-,-,-,-", "end_id=I,1,N,-,-,-,-"}, join));
    // K.PFT carries the primitive key itself (no index: a scan).
    WriteFeatures("K.PFT", {"end_id=I,1,N,-,-,-,-"}, {Int32(3), Int32(1), Int32(1)});
    // Neither key nor join table; not a table; a join table whose second
    // column names no feature table.
    WriteFeatures("L.PFT", {}, {""});
    Write("M.PFT", "not a table");
    WriteFeatures("N.PFT", {}, {""});
    Write("N.PJT", MakeTable({kIdColumn, "other_id=I,1,N,-,-,-,-", "end_id=I,1,N,-,-,-,-"},
                             Int32(1) + Int32(1) + Int32(1)));
    vc::CRefPtr<vpf::CPrimitivesFolder> folder = Folder();
    EXPECT_EQ(Walk(folder.get(), pvc::CGeoRect::WholeWorld(), m_all),
              (std::vector<std::string>{"J.PFT:1", "J.PFT:3", "K.PFT:2", "K.PFT:3", "J.PFT:2", "K.PFT:1"}));
    const vpf::CPrimitivesFolder::SPrimitiveSlot& slot = folder->Slot(vpf::FT_Node);
    EXPECT_FALSE(slot.hasIdColumns);
    ASSERT_EQ(slot.classes.size(), 2u);
    EXPECT_EQ(slot.classes[0].table, L"J.PFT");
    EXPECT_EQ(slot.classes[1].table, L"K.PFT");
    EXPECT_EQ(slot.classes[1].index, nullptr);
}

TEST_F(VpfHandMadeCoverage, RowsOfAnotherTileMakeNoFeatures)
{
    WriteNodes("t1/END", {{1, 1}, {1, 1}, {1, 1}});
    // Rows: tile 1 node 1, tile 2 node 1, tile 1 node 2, unreadable tile
    // node 2; the index also names a row 0 and a row past the table.
    const int16_t nullTile = -32768;
    WriteFeatures("T.PFT", {"tile_id=S,1,N,-,-,-,-", "end_id=I,1,N,-,-,t.pti,-"},
                  {Int16(1) + Int32(1), Int16(2) + Int32(1), Int16(1) + Int32(2),
                   Int16(static_cast<uint16_t>(nullTile)) + Int32(2)});
    Write("T.PTI", MakeIndex({{1, {1, 2}}, {2, {3, 4}}, {3, {0, 7}}}));
    // A join table in a tiled coverage: its own tile column decides.
    WriteFeatures("U.PFT", {}, {"", ""});
    Write("U.PJT", MakeTable({kIdColumn, "u.pft_id=I,1,N,-,-,-,-", "tile_id=S,1,N,-,-,-,-",
                              "end_id=I,1,N,-,-,u.jti,-"},
                             Int32(1) + Int32(1) + Int16(2) + Int32(3) + Int32(2) + Int32(2) + Int16(1) + Int32(3)));
    Write("U.JTI", MakeIndex({{3, {1, 2}}}));
    // The coverage folder itself as an untiled folder: no tiles are read,
    // and index ids of no row (0, 7) make nothing.
    WriteNodes("END", {{1, 1}, {1, 1}, {1, 1}});
    const std::vector<std::string> untiled = {"T.PFT:1", "T.PFT:2", "T.PFT:3", "T.PFT:4", "U.PFT:1", "U.PFT:2"};
    EXPECT_EQ(Walk(Folder().get(), pvc::CGeoRect::WholeWorld(), m_all), untiled);
    vc::CRefPtr<vpf::CPrimitivesFolder> tile1 = Folder(1, "t1");
    EXPECT_EQ(Walk(tile1.get(), pvc::CGeoRect::WholeWorld(), m_all),
              (std::vector<std::string>{"T.PFT:1", "T.PFT:3", "U.PFT:2"}));
    ASSERT_EQ(tile1->Slot(vpf::FT_Node).classes.size(), 2u);
    EXPECT_NE(tile1->Slot(vpf::FT_Node).classes[0].index, nullptr);
    EXPECT_NE(tile1->Slot(vpf::FT_Node).classes[1].join, nullptr);

    // Without the indexes: one pass over each table, where a row whose
    // tile cannot be read belongs to every tile.
    fs::remove(Cov() / "T.PTI");
    fs::remove(Cov() / "U.JTI");
    m_coverage = vc::CRefPtr<vpf::CCoverage>(new vpf::CCoverage(m_library.get(), L"cov", nullptr));
    vc::CRefPtr<vpf::CPrimitivesFolder> scanned = Folder(1, "t1");
    EXPECT_EQ(Walk(scanned.get(), pvc::CGeoRect::WholeWorld(), m_all),
              (std::vector<std::string>{"T.PFT:1", "T.PFT:3", "T.PFT:4", "U.PFT:2"}));
    EXPECT_EQ(scanned->Slot(vpf::FT_Node).classes[0].index, nullptr);
    EXPECT_EQ(Walk(Folder().get(), pvc::CGeoRect::WholeWorld(), m_all), untiled);
}

TEST_F(VpfHandMadeCoverage, ATextHasItsOwnShapeLine)
{
    // Text 1 starts and ends at one position; text 2 is a line from (1, 1)
    // to (3, 1); text 3 lies outside the filter.
    std::string records = Int32(1) + Text("Loop") + Int32(3) + Pos(1, 1) + Pos(2, 2) + Pos(1, 1);
    records += Int32(2) + Text("Line") + Int32(2) + Pos(1, 1) + Pos(3, 1);
    records += Int32(3) + Text("Far") + Int32(1) + Pos(80, 80);
    Write("TXT", MakeTable({kIdColumn, "string=T,*,N,-,-,-,-", "shape_line=C,*,N,-,-,-,-"}, records));
    WriteFeatures("X.TFT", {"txt_id=I,1,N,-,-,-,-"}, {Int32(1), Int32(2), Int32(3)});
    vc::CRefPtr<vpf::CPrimitivesFolder> folder = Folder();
    std::vector<vc::CRefPtr<vpf::CFeature>> texts;
    vpf::CPrimitivesFolder::CFeatureIterator features(folder.get(), Degrees(10, -10, 10, -10), m_all);
    while (features.Next())
        texts.emplace_back(features.Current());
    ASSERT_EQ(texts.size(), 2u);
    auto* loop = static_cast<vpf::CFeature_Text*>(texts[0].get());
    EXPECT_EQ(loop->GetType(), vpf::FT_Text);
    EXPECT_EQ(loop->Text(), L"Loop");
    ASSERT_NE(loop->Edge(), nullptr);
    EXPECT_EQ(loop->Edge()->StartNode(), loop->Edge()->EndNode());
    EXPECT_EQ(loop->Edge()->PositionCount(), 3);
    auto* line = static_cast<vpf::CFeature_Text*>(texts[1].get());
    EXPECT_NE(line->Edge()->StartNode(), line->Edge()->EndNode());
    EXPECT_EQ(line->Edge()->EndNode()->Position(), pvc::CGeoPos(pvc::LatToUnits(1), pvc::LonToUnits(3)));
    // The folder's topology caches are not touched by texts.
    EXPECT_EQ(folder->CachedNodeCount(), 0u);

    std::ostringstream dump;
    line->Dump(dump, 1, true);
    EXPECT_EQ(dump.str(), " Text X.TFT:2 C2XXX\n  Text: Line\n  " + plat::text::ToUtf8(line->Edge()->PositionAt(0).ToText()) +
                              "\n  " + plat::text::ToUtf8(line->Edge()->PositionAt(1).ToText()) + "\n");
}

TEST_F(VpfHandMadeCoverage, FacesDescriptionsNarrativesAndDumps)
{
    // One loop edge round node 1 bounds face 2; face 1 is the universe.
    Write("CND", MakeTable({kIdColumn, "coordinate=C,1,N,-,-,-,-"}, Int32(1) + Pos(1, 1)));
    Write("EDG", MakeTable({kIdColumn, "start_node=I,1,N,-,-,-,-", "end_node=I,1,N,-,-,-,-",
                            "right_face=I,1,N,-,-,-,-", "left_face=I,1,N,-,-,-,-", "right_edge=I,1,N,-,-,-,-",
                            "left_edge=I,1,N,-,-,-,-", "coordinates=C,*,N,-,-,-,-"},
                           Int32(1) + Int32(1) + Int32(1) + Int32(2) + Int32(1) + Int32(1) + Int32(1) + Int32(4) +
                               Pos(1, 1) + Pos(1, 2) + Pos(2, 2) + Pos(1, 1)));
    Write("FAC", MakeTable({kIdColumn, "ring_ptr=I,1,N,-,-,-,-"}, Int32(1) + Int32(1) + Int32(2) + Int32(2)));
    Write("RNG", MakeTable({kIdColumn, "face_id=I,1,N,-,-,-,-", "start_edge=I,1,N,-,-,-,-"},
                           Int32(1) + Int32(1) + Int32(1) + Int32(2) + Int32(2) + Int32(1)));
    // The last column has a three-letter name: it is not dumped.
    WriteFeatures("F.AFT",
                  {"fac_id=I,1,N,-,-,-,-", "use=S,1,N,Usage,int.vdt,-,-", "nam=T,4,N,Name,none.vdt,-,-",
                   "zzz=S,1,N,Last,-,-,-"},
                  {Int32(1) + Int16(3) + "One " + Int16(0), Int32(2) + Int16(3) + "Two " + Int16(0),
                   Int32(2) + Int16(4) + "N/A " + Int16(0)},
                  "f.doc");
    Write("INT.VDT", MakeTable({kIdColumn, "table=T,12,N,-,-,-,-", "attribute=T,16,N,-,-,-,-",
                                "value=S,1,N,-,-,-,-", "description=T,50,N,-,-,-,-"},
                               Int32(1) + "other.aft   " + "use             " + Int16(3) + std::string("Other") +
                                   std::string(45, ' ') + Int32(2) + "f.aft       " + "USE             " +
                                   Int16(3) + "Three" + std::string(45, ' ')));
    Write("F.DOC", MakeTable({kIdColumn, "text=T,*,N,-,-,-,-"}, Int32(1) + Text("First") + Int32(2) + Text("Second")));
    vc::CRefPtr<vpf::CPrimitivesFolder> folder = Folder();
    std::vector<vc::CRefPtr<vpf::CFeature>> faces;
    vpf::CPrimitivesFolder::CFeatureIterator features(folder.get(), pvc::CGeoRect::WholeWorld(), m_all);
    while (features.Next())
        faces.emplace_back(features.Current());
    ASSERT_EQ(faces.size(), 2u);   // face 1 gives none
    for (const auto& face : faces)
        EXPECT_EQ(face->GetType(), vpf::FT_Face);
    EXPECT_EQ(faces[0]->Id(), 2);
    EXPECT_EQ(faces[1]->Id(), 3);

    std::wstring text = L"unchanged";
    EXPECT_TRUE(faces[0]->DescribeValue(text, "use"));
    EXPECT_EQ(text, L"Three");
    text = L"unchanged";
    EXPECT_FALSE(faces[1]->DescribeValue(text, "use"));   // no row for 4
    EXPECT_EQ(text, L"unchanged");
    EXPECT_FALSE(faces[0]->DescribeValue(text, "nam"));   // its table does not open
    EXPECT_EQ(text, L"Two");
    EXPECT_EQ(faces[0]->NarrativeText(), L" First Second");

    std::ostringstream dump;
    faces[0]->Dump(dump, 0, true);
    const std::string p11 = plat::text::ToUtf8(pvc::CGeoPos(pvc::LatToUnits(1), pvc::LonToUnits(1)).ToText());
    const std::string p12 = plat::text::ToUtf8(pvc::CGeoPos(pvc::LatToUnits(2), pvc::LonToUnits(1)).ToText());
    const std::string p22 = plat::text::ToUtf8(pvc::CGeoPos(pvc::LatToUnits(2), pvc::LonToUnits(2)).ToText());
    EXPECT_EQ(dump.str(), "Face F.AFT:2 C2XXX\n"
                          "  use = 3     (Usage = Three)\n"
                          "  nam = Two     (Name = Two)\n"
                          " " + p11 + "\n " + p12 + "\n " + p22 + "\n " + p11 + "\n");
    std::ostringstream bare;
    faces[1]->Dump(bare, 0, false);
    EXPECT_EQ(bare.str(), "Face F.AFT:3 C3XXX\n  use = 4     (Usage = 4)\n  nam =      (Name = )\n");
}

} // namespace vpffeature_test
