// The primitive-to-feature map of a primitives folder, the four feature
// builders and the feature iterator.
#include <vpf/PrimitivesFolder.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <plat/Text.h>
#include <vpf/Coverage.h>

namespace vpf {

namespace {

const wchar_t* const kFeatureMapUnit = L"FeatureMap";
constexpr int kFeatureMapLineBuild = 120;

// The table below is indexed by feature type, so its rows must stay in the order of the FT_
// constants: node, text, edge, face.
struct SFeatureTypeTexts {
    const wchar_t* primitiveTable;
    const wchar_t* extension;         // of the feature tables, lower case
    const wchar_t* joinExtension;
    const char* primitiveColumn;
    const char* foreignKeySuffix;
};

const SFeatureTypeTexts kFeatureTypeTexts[kFeatureTypeCount] = {
    {L"end", L".pft", L".pjt", "end_id", ".pft_id"},
    {L"txt", L".tft", L".tjt", "txt_id", ".tft_id"},
    {L"edg", L".lft", L".ljt", "edg_id", ".lft_id"},
    {L"fac", L".aft", L".ajt", "fac_id", ".aft_id"},
};

// An integer (I, S) or the id of a triplet id (K) of a row; nothing when it
// cannot be read.
std::optional<int32_t> FeatureMapReadInt(const CTable* table, int32_t row, int column)
{
    STripletId id;
    // Column 0 is how ColumnIndex answers for a column the table lacks, so callers may pass its
    // result on unchecked.
    if (!table || column == 0 || table->GetValue(id, row, column) != VR_Present || !id.valid)
        return std::nullopt;
    return id.id;
}

bool FeatureMapEndsWith(const std::wstring& text, const std::wstring& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The names of the folder's entries whose name ends in the extension (any
// case), in name order without regard to case.
std::vector<std::wstring> FeatureMapListFolder(const std::wstring& folder, const std::wstring& extension)
{
    // Sorting pairs on the upper case name first, then on the name itself, makes the order
    // independent of how the directory lists its entries. A folder that cannot be opened gives an
    // empty list, and an error on the way ends the walk with the names found so far.
    std::vector<std::pair<std::wstring, std::wstring>> found;   // (upper case, name)
    std::error_code ec;
    const std::filesystem::path path(ResolvePathCase(plat::text::ToUtf8(folder)));
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = plat::text::FromUtf8(it->path().filename().string());
        // The size must be greater, not equal: a file called just ".pft" has no class name and is
        // left out.
        if (name.size() > extension.size() && FeatureMapEndsWith(plat::text::ToLower(name), extension))
            found.emplace_back(plat::text::ToUpper(name), name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::wstring> names;
    for (auto& entry : found)
        names.push_back(std::move(entry.second));
    return names;
}

// A thematic index the map can search: integer keys in sorted order.
bool FeatureMapIndexUsable(const CThematicIndex* index)
{
    // An index without entries is refused as well, which sends the caller to the pass over the
    // table.
    return index && index->EntryCount() > 0 && index->IsSorted() &&
           (index->GetKeyKind() == CThematicIndex::KeyKind::Integer32 ||
            index->GetKeyKind() == CThematicIndex::KeyKind::Integer16);
}

} // namespace

CTableOwner* CPrimitivesFolder::FeatureOwner()
{
    // Feature tables, join tables and thematic indexes are looked up in the coverage when there is
    // one, else in the folder itself.
    return m_coverage ? static_cast<CTableOwner*>(m_coverage.get()) : static_cast<CTableOwner*>(this);
}

CTable* CPrimitivesFolder::PrimitiveTable(int type)
{
    SPrimitiveSlot& slot = m_slots[static_cast<size_t>(type)];
    return Opened(slot.table, slot.tableOpened, kFeatureTypeTexts[type].primitiveTable);
}

void CPrimitivesFolder::FindIdColumns(int type)
{
    SPrimitiveSlot& slot = m_slots[static_cast<size_t>(type)];
    slot.idColumns.clear();
    if (CTable* table = PrimitiveTable(type)) {
        // Columns count from 1. A name such as "roadl.lft_id" loses its last three characters and
        // so gives the feature table "roadl.lft"; the cell of a row in that column is then the
        // feature's id. One such column is enough to make InitialiseSlot leave out the map for
        // this type.
        for (int c = 1; c <= table->ColumnCount(); ++c) {
            const std::string name = table->ColumnName(c);
            if (name.size() > 3 && name.compare(name.size() - 3, 3, "_id") == 0)
                slot.idColumns.push_back({plat::text::FromAnsi(name.substr(0, name.size() - 3)), c});
        }
    }
    slot.hasIdColumns = !slot.idColumns.empty();
}

void CPrimitivesFolder::BuildPrimitiveToFeatureMap(int type)
{
    env::CContextScope scope(L"Building primitive to feature map", kFeatureTypeTexts[type].primitiveTable,
                             kFeatureMapUnit, kFeatureMapLineBuild);
    const SFeatureTypeTexts& texts = kFeatureTypeTexts[type];
    SPrimitiveSlot& slot = m_slots[static_cast<size_t>(type)];
    // Two layouts are recognised for each feature table: the table holds the primitive's id
    // itself, or a join table pairs primitive ids with feature ids. Each recognised table becomes
    // one class, searched later by AddPrimitiveFeatures.
    slot.classes.clear();
    CTableOwner* owner = FeatureOwner();
    const bool tiled = m_tileId != -1;

    // Whether a row's tile lets it into this folder.
    const auto tilePasses = [&](const CTable* table, int tileColumn, int32_t row) {
        if (!tiled || tileColumn == 0)
            return true;
        const std::optional<int32_t> tile = FeatureMapReadInt(table, row, tileColumn);
        // A row whose tile cannot be read is let in; only a readable tile other than this folder's
        // keeps it out.
        return !tile || *tile == m_tileId;
    };
    // A class named by the feature table's file name, whose rows are found
    // in table (the feature table itself, or its join table, whose second
    // column then holds the feature ids): through the thematic index of the
    // key column when it can be searched, else by one pass over the table,
    // so that a lost index file loses no feature.
    const auto addClass = [&](const std::wstring& name, CTable* table, int keyColumn, bool isJoin) {
        SFeatureClass& added = slot.classes.emplace_back();
        added.table = name;
        added.map.max_load_factor(1.0f);
        added.map.rehash(8);
        const int tileColumn = tiled ? table->ColumnIndex("tile_id") : 0;
        // The sixth field of the key column's description names its thematic index; an empty one
        // means there is none.
        const std::wstring indexName = table->Column(keyColumn).Field(5);
        CThematicIndex* index = indexName.empty() ? nullptr : owner->GetThematicIndex(indexName);
        if (FeatureMapIndexUsable(index)) {
            // With an index the map stays empty and no row is read here. The join step and the
            // tile check are put off until a primitive is looked up, so the tables they need are
            // noted in the class.
            added.index = index;
            added.join = isJoin ? table : nullptr;
            if (tileColumn) {
                added.tileTable = table;
                added.tileColumn = tileColumn;
            }
            return;
        }
        for (int32_t r = 1; r <= table->RowCount(); ++r) {
            if (!tilePasses(table, tileColumn, r))
                continue;
            const std::optional<int32_t> primitive = FeatureMapReadInt(table, r, keyColumn);
            // In a feature table the feature's id is the row number itself. In a join table it is
            // read from the second column, whatever row it stands in.
            const std::optional<int32_t> feature = isJoin ? FeatureMapReadInt(table, r, 2) : r;
            if (primitive && feature)
                added.map[*primitive].push_back(*feature);
        }
        // Join rows need not follow the feature rows.
        if (isJoin)
            for (auto& [primitive, ids] : added.map)
                std::sort(ids.begin(), ids.end());
    };

    // The list is sorted, so the classes, and with them the features of a primitive, come in a
    // steady order.
    for (const std::wstring& file : FeatureMapListFolder(owner->Folder(), texts.extension)) {
        CTable* features = owner->GetTable(file);
        if (!features)
            continue;
        // A key in the feature table itself wins: its join table is then not looked at, which
        // keeps a feature from being found twice.
        if (const int keyColumn = features->ColumnIndex(texts.primitiveColumn)) {
            addClass(file, features, keyColumn, false);
            continue;
        }
        // Only the extension changes, so "roadl.lft" leads to "roadl.ljt".
        const std::wstring joinName = file.substr(0, file.rfind(L'.')) + texts.joinExtension;
        CTable* join = owner->GetTable(joinName);
        if (!join || join->ColumnCount() < 2)
            continue;
        const int keyColumn = join->ColumnIndex(texts.primitiveColumn);
        // The feature id is read by position, as column 2, so the name of that column must prove
        // that it holds one. For edges it has to contain ".lft_id" once its letters are lower
        // case; a join table with another second column is passed over.
        std::string second = join->ColumnName(2);
        std::transform(second.begin(), second.end(), second.begin(),
                       [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; });
        if (keyColumn != 0 && second.find(texts.foreignKeySuffix) != std::string::npos)
            addClass(file, join, keyColumn, true);
    }
}

void CPrimitivesFolder::InitialiseSlot(int type)
{
    SPrimitiveSlot& slot = m_slots[static_cast<size_t>(type)];
    if (slot.initialised)
        return;
    // Set before the work, so that a build which throws is not begun again for every row that
    // follows; the classes added before the failure stay in use.
    slot.initialised = true;
    // Without a primitive table there are no rows to ask about, so neither the columns nor the map
    // are prepared.
    if (!PrimitiveTable(type))
        return;
    FindIdColumns(type);
    if (!slot.hasIdColumns)
        BuildPrimitiveToFeatureMap(type);
}

template <class Make>
void CPrimitivesFolder::AddPrimitiveFeatures(int type, int32_t row, Make&& make)
{
    // Finds every feature standing on one primitive row and calls make with its table and id. The
    // callers have already settled the geometry, which is why make needs nothing more. Ids come
    // from the primitive's own columns, from a class's map or from a thematic index, and all three
    // pass through makeChecked.
    InitialiseSlot(type);
    SPrimitiveSlot& slot = m_slots[static_cast<size_t>(type)];
    CTableOwner* owner = FeatureOwner();
    // A feature id names a row of its table: 0, negative ids and ids past
    // the last row make no feature. A table that does not open cannot say;
    // its features have an empty feature code.
    const auto makeChecked = [&](const std::wstring& table, int32_t id) {
        if (id <= 0)
            return;
        if (const CTable* features = owner->GetTable(table); features && id > features->RowCount())
            return;
        make(table, id);
    };
    // Id columns answer for the whole type: the classes were not built in that case.
    if (slot.hasIdColumns) {
        for (const SIdColumn& column : slot.idColumns)
            if (const std::optional<int32_t> id = FeatureMapReadInt(slot.table, row, column.column))
                makeChecked(column.table, *id);
        return;
    }
    for (const SFeatureClass& featureClass : slot.classes) {
        // A class without an index was read in full when it was built, with the tile check already
        // made, so its ids can be used as they are.
        if (!featureClass.index) {
            const auto found = featureClass.map.find(row);
            if (found != featureClass.map.end())
                for (int32_t id : found->second)
                    makeChecked(featureClass.table, id);
            continue;
        }
        // FindIds answers with rows of the table that carries the key. For a join table they are
        // join rows: if primitive 7 gives join row 12 and column 2 of that row holds 4, the
        // feature is number 4, not 12. For a feature table the row is the feature.
        for (int32_t q : featureClass.index->FindIds(row)) {
            // The index knows the key but not the tile, and the same primitive id can occur in
            // several tiles, so the tile is compared here.
            if (featureClass.tileColumn) {
                const std::optional<int32_t> tile =
                    FeatureMapReadInt(featureClass.tileTable, q, featureClass.tileColumn);
                if (!tile || *tile != m_tileId)
                    continue;
            }
            if (featureClass.join) {
                if (const std::optional<int32_t> id = FeatureMapReadInt(featureClass.join, q, 2))
                    makeChecked(featureClass.table, *id);
            } else {
                makeChecked(featureClass.table, q);
            }
        }
    }
}

void CPrimitivesFolder::AddNodeFeatures(FeatureBatch& batch, int32_t row, const pvc::CGeoRect& filter)
{
    CTable* end = PrimitiveTable(FT_Node);
    const int column = end ? end->ColumnIndex("coordinate") : 0;
    pvc::CGeoPos position;
    // The position is tested before any feature table is searched, so nodes outside the filter
    // cost one read. The features made below share the one position.
    if (column == 0 || end->GetValue(position, row, column) != VR_Present || !filter.Contains(position))
        return;
    CTableOwner* owner = FeatureOwner();
    AddPrimitiveFeatures(FT_Node, row, [&](const std::wstring& table, int32_t id) {
        batch.emplace_back(new CFeature_Node(table, id, m_coverage.get(), owner, position));
    });
}

void CPrimitivesFolder::AddTextFeatures(FeatureBatch& batch, int32_t row, const pvc::CGeoRect& filter)
{
    CTable* txt = PrimitiveTable(FT_Text);
    const int column = txt ? txt->ColumnIndex("shape_line") : 0;
    SCoordinateString line;
    if (column == 0 || txt->GetValue(line, row, column) != VR_Present)
        return;
    // The text's own nodes and edge: texts share no topology.
    vc::CRefPtr<vc::CNode> start(new vc::CNode(line.first));
    // A text whose first and last positions are equal gets one node for both ends.
    vc::CRefPtr<vc::CNode> end = line.last == line.first ? start : vc::CRefPtr<vc::CNode>(new vc::CNode(line.last));
    vc::CRefPtr<vc::CEdge> edge(new vc::CEdge(std::move(line.inner), start.get(), end.get(), pvc::CGeoRect()));
    if (!edge->BoundingRect().Intersects(filter))
        return;
    std::wstring text;
    const int stringColumn = txt->ColumnIndex("string");
    // A missing or unreadable string does not drop the text: its features are made with an empty
    // string.
    if (stringColumn == 0 || txt->GetValue(text, row, stringColumn) != VR_Present)
        text.clear();
    CTableOwner* owner = FeatureOwner();
    AddPrimitiveFeatures(FT_Text, row, [&](const std::wstring& table, int32_t id) {
        batch.emplace_back(new CFeature_Text(table, id, m_coverage.get(), owner, edge.get(), text));
    });
}

void CPrimitivesFolder::AddEdgeFeatures(FeatureBatch& batch, int32_t row, const pvc::CGeoRect& filter)
{
    EdgeRects();
    vc::CEdge* edge = GetEdge(row, filter, false);
    if (!edge || !edge->BoundingRect().Intersects(filter))
        return;
    CTableOwner* owner = FeatureOwner();
    AddPrimitiveFeatures(FT_Edge, row, [&](const std::wstring& table, int32_t id) {
        batch.emplace_back(new CFeature_Edge(table, id, m_coverage.get(), owner, edge));
    });
}

void CPrimitivesFolder::AddFaceFeatures(FeatureBatch& batch, int32_t row, const pvc::CGeoRect& filter)
{
    std::optional<SFace> face = AssembleFace(row, filter);
    // No face means no features. Otherwise the features on this row are all made from the same
    // assembled rings and rectangle.
    if (!face)
        return;
    CTableOwner* owner = FeatureOwner();
    AddPrimitiveFeatures(FT_Face, row, [&](const std::wstring& table, int32_t id) {
        batch.emplace_back(
            new CFeature_Face(table, id, m_coverage.get(), owner, face->rect, face->outer.get(), face->inner));
    });
}

std::wstring DescribeReadFailure(const env::CExceptionBase& e)
{
    // Gives "problem (detail)", or the problem alone when there is no detail.
    std::wstring text = e.GetProblem();
    if (!e.GetDetail().empty())
        text += L" (" + e.GetDetail() + L")";
    return text;
}

void CPrimitivesFolder::ReportUnreadable(const std::wstring& table, int32_t row, const env::CExceptionBase& e)
{
    // Without a cache there is nowhere to report to, and the row is skipped silently.
    if (!Cache())
        return;
    const std::wstring where = Folder() + plat::text::ToUpper(table) + L" row " + std::to_wstring(row);
    Cache()->ReportProblem(L"primitive " + where,
                           where + L" cannot be read, the features on it are skipped: " + DescribeReadFailure(e));
}

CPrimitivesFolder::CFeatureIterator::CFeatureIterator(CPrimitivesFolder* folder, const pvc::CGeoRect& filter,
                                                      FeatureTypeSet types)
    : m_types(types), m_filter(filter), m_folder(folder)
{
    m_type = 0;
    // Stops on the first requested type without opening a table. An empty set runs on to
    // kFeatureTypeCount, which Next takes as the end.
    while (m_type < kFeatureTypeCount && !m_types.test(static_cast<size_t>(m_type)))
        ++m_type;
}

CPrimitivesFolder::CFeatureIterator::~CFeatureIterator() = default;

bool CPrimitivesFolder::CFeatureIterator::Next()
{
    // Walks type by type and row by row, loading the features of one primitive row into m_batch
    // and handing them out one at a time. m_fresh marks a batch just loaded, whose first feature
    // must be shown before the position moves on. A row without features falls through and the
    // next row is loaded.
    for (;;) {
        if (m_fresh) {
            m_fresh = false;
            if (m_type >= kFeatureTypeCount)
                return false;
        } else {
            ++m_position;
        }
        if (m_position < m_batch.size())
            return true;
        if (m_type >= kFeatureTypeCount)
            return false;
        CTable* table = m_folder->PrimitiveTable(m_type);
        ++m_row;
        // A loop rather than a single test, because the next requested type may also have no table
        // or no rows. Each new type starts again at row 1.
        while (!table || m_row > table->RowCount()) {
            do
                ++m_type;
            while (m_type < kFeatureTypeCount && !m_types.test(static_cast<size_t>(m_type)));
            if (m_type >= kFeatureTypeCount) {
                // The batch is emptied at the end so that further calls keep returning false.
                m_batch.clear();
                m_position = 0;
                return false;
            }
            m_row = 1;
            table = m_folder->PrimitiveTable(m_type);
        }
        m_batch.clear();
        m_position = 0;
        // A primitive whose records cannot be read loses the features that
        // stand on it, and only those: the walk goes on with the next row.
        try {
            m_folder->InitialiseSlot(m_type);
            switch (m_type) {
            case FT_Node: m_folder->AddNodeFeatures(m_batch, m_row, m_filter); break;
            case FT_Text: m_folder->AddTextFeatures(m_batch, m_row, m_filter); break;
            case FT_Edge: m_folder->AddEdgeFeatures(m_batch, m_row, m_filter); break;
            default: m_folder->AddFaceFeatures(m_batch, m_row, m_filter); break;
            }
        } catch (const env::CExceptionBase& e) {
            // The trail this failure left on the thread is taken and dropped here, so that it does
            // not turn up in the report of a later one.
            env::TakeContextTrail(env::ThreadContextTrail());
            // The failure may have come after some features of the row were made; those go too, so
            // a row gives all its features or none.
            m_batch.clear();
            m_folder->ReportUnreadable(kFeatureTypeTexts[m_type].primitiveTable, m_row, e);
        }
        m_fresh = true;
    }
}

} // namespace vpf
