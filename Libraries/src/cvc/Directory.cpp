#include <cvc/SpatialIndex.h>

#include <env/Exception.h>
#include <file/FileMapping.h>

#include <cmath>
#include <string>

namespace cvc {

namespace {

constexpr const wchar_t* kDirectoryUnit = L"Directory";
constexpr int kDirectoryMapLine = 58;
constexpr int kDirectoryMagicLine = 66;
constexpr int kDirectoryVersionLine = 71;
constexpr int kDirectorySetsLine = 84;
constexpr uint32_t kDirectoryMaxCells = 65535;

} // namespace

CDirectory::CDirectory(const std::wstring& path) : m_mapping(std::make_unique<file::CFileMapping>())
{
    std::wstring error;
    if (!m_mapping->OpenInternal(error, path, false, 0, false) || m_mapping->GetSize() == 0 ||
        m_mapping->GetSize() > 0xFFFFFFFFu)
        throw env::CExceptionUser(L"Failed to open CVCF directory file", env::FormatNamedValue(L"fn", path),
                                  kDirectoryUnit, kDirectoryMapLine);
    m_data = static_cast<const uint8_t*>(m_mapping->GetView());
    m_length = static_cast<uint32_t>(m_mapping->GetSize());
    Load();
}

CDirectory::CDirectory(const uint8_t* data, uint32_t length) : m_data(data), m_length(length)
{
    Load();
}

CDirectory::~CDirectory() = default;

void CDirectory::Load()
{
    const CReader file(m_data, m_length);
    CReader header = file;
    const uint8_t magic[4] = {header.ReadUInt8(), header.ReadUInt8(), header.ReadUInt8(), header.ReadUInt8()};
    if (magic[0] != 'C' || magic[1] != 'V' || magic[2] != 'C' || magic[3] != 'F')
        throw env::CExceptionUser(L"Not a CVCF file", L"", kDirectoryUnit, kDirectoryMagicLine);
    const uint16_t versionMinor = header.ReadUInt16();
    const uint16_t versionMajor = header.ReadUInt16();
    if (versionMajor != 0 || versionMinor != 2)
        throw env::CExceptionUser(L"Unexpected version number",
                                  env::FormatNamedValue(L"versionMajor", std::to_wstring(versionMajor)) + L" " +
                                      env::FormatNamedValue(L"versionMinor", std::to_wstring(versionMinor)),
                                  kDirectoryUnit, kDirectoryVersionLine);
    header.Skip(16);
    const uint32_t setCount = header.ReadUInt32();
    CReader table = file.Sub(28, uint64_t{setCount} * 16);
    // Each set is checked before any memory is set aside for its cells.
    for (uint32_t i = 0; i < setCount; ++i) {
        SCellSet set;
        set.key = table.ReadUInt32();
        const uint32_t firstRecord = table.ReadUInt32();
        table.Skip(4);
        const uint32_t cellCount = table.ReadUInt32();
        // The spatial index numbers cells in 16 bits.
        if (cellCount > kDirectoryMaxCells)
            throw env::CExceptionUser(L"Overrun end of data",
                                      env::FormatNamedValue(L"cell count", std::to_wstring(cellCount)) + L" " +
                                          env::FormatNamedValue(L"m_length", std::to_wstring(kDirectoryMaxCells)),
                                      kDirectoryUnit, kDirectorySetsLine);
        CReader records = file.Sub(firstRecord, uint64_t{cellCount} * 28);
        std::vector<uint32_t> recordOffsets;
        recordOffsets.reserve(cellCount);
        for (uint32_t j = 0; j < cellCount; ++j)
            recordOffsets.push_back(firstRecord + 28 * j);
        m_indexes.push_back(std::make_shared<const CCellSpatialIndex>(m_data, m_length, recordOffsets));
        set.cells.reserve(cellCount);
        for (uint32_t j = 0; j < cellCount; ++j) {
            SCell cell;
            cell.dataOffset = records.ReadUInt32();
            cell.dataLength = records.ReadUInt32();
            cell.rect = records.ReadRect();
            records.Skip(4);
            file.Sub(cell.dataOffset, cell.dataLength);   // the block lies in the file
            set.cells.push_back(cell);
        }
        m_sets.push_back(std::move(set));
    }
}

const CDirectory::SCellSet* CDirectory::FindSet(uint32_t key) const
{
    for (const SCellSet& set : m_sets)
        if (set.key == key)
            return &set;
    return nullptr;
}

std::vector<uint32_t> CDirectory::Keys() const
{
    std::vector<uint32_t> keys;
    for (const SCellSet& set : m_sets)
        keys.push_back(set.key);
    return keys;
}

std::shared_ptr<const CCellSpatialIndex> CDirectory::CellIndex(uint32_t key) const
{
    for (size_t i = 0; i < m_sets.size(); ++i)
        if (m_sets[i].key == key)
            return m_indexes[i];
    return std::shared_ptr<const CCellSpatialIndex>(std::shared_ptr<const CCellSpatialIndex>(),
                                                    &CCellSpatialIndex::Empty());
}

CDirectory::CIterator::CIterator(const CDirectory& directory, const pvc::CGeoRect& query)
    : m_directory(&directory), m_query(query), m_keys(directory.Keys())
{
}

bool CDirectory::CIterator::NextCellSet()
{
    m_featureIndex.reset();
    m_features = CFeatureSpatialIndex::CIterator();
    if (m_next >= m_keys.size()) {
        m_cells.reset();
        return false;
    }
    m_key = m_keys[m_next++];
    m_cells = std::make_unique<CCellSpatialIndex::CIterator>(m_directory->CellIndex(m_key), m_query);
    return true;
}

bool CDirectory::CIterator::NextCell()
{
    m_features = CFeatureSpatialIndex::CIterator();
    m_featureIndex.reset();
    if (!m_cells || !m_cells->Next())
        return false;
    m_featureIndex = std::make_shared<const CFeatureSpatialIndex>(Cell());
    m_features = CFeatureSpatialIndex::CIterator(m_featureIndex, m_query);
    return true;
}

bool CDirectory::CIterator::NextFeature()
{
    return m_features.Next();
}

CReader CDirectory::CellBlock(const SCell& cell) const
{
    return CReader(m_data, m_length).Sub(cell.dataOffset, cell.dataLength);
}

// ---------------------------------------------------------------------------

namespace {

constexpr const wchar_t* kPositionReaderUnit = L"CylindricalPositionReader";
constexpr int kPositionEncodingLine = 40;

} // namespace

CCylindricalPositionReader::CCylindricalPositionReader(const CReader& block) : m_block(block)
{
    CReader frame = block.Sub(32, 16);
    m_frame = frame.ReadRect();
    CReader r = block.Sub(80, block.Length() >= 80 ? block.Length() - 80 : 0);
    m_encoding = r.ReadUInt8();
    if (m_encoding != 1 && m_encoding != 2)
        throw env::CExceptionUser(L"Can only handle cylindrical geometry. Others not yet implemented", L"",
                                  kPositionReaderUnit, kPositionEncodingLine);
    r.Skip(3);
    m_count = r.ReadUInt32();
    m_arrayOffset = r.ReadUInt32();
}

pvc::CGeoPos CCylindricalPositionReader::Read(uint32_t index) const
{
    if (m_encoding == 1) {
        CReader r = m_block.Sub(uint64_t{m_arrayOffset} + uint64_t{index} * 8, 8);
        const int32_t lat = r.ReadInt32();
        const int32_t lon = r.ReadInt32();
        return pvc::CGeoPos(lat, lon);
    }
    CReader r = m_block.Sub(uint64_t{m_arrayOffset} + uint64_t{index} * 4, 4);
    const uint16_t a = r.ReadUInt16();
    const uint16_t b = r.ReadUInt16();
    const int32_t height = static_cast<int32_t>(static_cast<uint32_t>(m_frame.latN) - static_cast<uint32_t>(m_frame.latS));
    const double width = double(m_frame.lonE) - double(m_frame.lonW);
    const double lat = double(m_frame.latS) + std::trunc(a * (height / 65535.0));
    const double lon = double(m_frame.lonW) + std::trunc(b * (width / 65535.0));
    const auto toUnits = [](double v) {
        return static_cast<int32_t>(v < -2147483648.0 ? -2147483648.0 : v > 2147483647.0 ? 2147483647.0 : v);
    };
    return pvc::CGeoPos(toUnits(lat), toUnits(lon));
}

void CCylindricalPositionReader::AppendPart(std::vector<pvc::CGeoPos>& out, uint32_t first, int32_t count) const
{
    const int64_t n = count < 0 ? -int64_t{count} : count;
    const int64_t step = count < 0 ? -1 : 1;
    for (int64_t k = 0; k < n; ++k) {
        const int64_t index = int64_t{first} + step * k;
        if (index < 0 || index > 0xFFFFFFFFLL)
            break;
        out.push_back(Read(static_cast<uint32_t>(index)));
    }
}

} // namespace cvc
