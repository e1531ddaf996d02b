// Shared helpers of the VPF tests: a private copy of the sample DNC library
// (tests never touch the original), temporary folders, hand-made tables and
// sample VENCs.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <plat/Text.h>
#include <pvc/GeoRect.h>
#include <qvx/Logger.h>
#include <qvx/Unzipper.h>
#include <vpf/Cache.h>
#include <vpf/Venc.h>

namespace vpftest {

namespace fs = std::filesystem;

class CTempFolder {
public:
    CTempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "qv-vpf-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const fs::path& Path() const { return m_path; }
    std::wstring Wide(const std::string& name = std::string()) const
    {
        return plat::text::FromUtf8((m_path / name).string());
    }

private:
    fs::path m_path;
};

// A copy of ../shared/data/vpf/dnc17/DNC17 made once per test program.
inline const fs::path& DncCopy()
{
    static CTempFolder folder;
    static const fs::path root = [] {
        const fs::path to = folder.Path() / "DNC17";
        fs::copy(fs::path(QV_SHARED_DATA) / "vpf/dnc17/DNC17", to, fs::copy_options::recursive);
        return to;
    }();
    return root;
}

// The problems a cache reports, one line each, caught on their way to the
// technical log.
class CProblemCapture : public qvx::CLogger::CDestination {
public:
    explicit CProblemCapture(vpf::CCache& cache)
    {
        m_logger.SetDestination(vpf::CCache::kProblemLogDestination, this);
        cache.SetProblemLogger(&m_logger);
    }
    void Write(const std::wstring& text) override { lines.push_back(text); }
    // The lines that hold the text.
    size_t Count(const std::wstring& text) const
    {
        size_t n = 0;
        for (const std::wstring& line : lines)
            n += line.find(text) != std::wstring::npos;
        return n;
    }
    std::vector<std::wstring> lines;

private:
    qvx::CLogger m_logger;
};

inline std::wstring DncPath(const std::string& relative)
{
    return plat::text::FromUtf8((DncCopy() / relative).string());
}

inline void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Int32(int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

inline std::string Int16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// The little-endian bytes of a float and a double, as table records hold them.
inline std::string Float(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return Int32(static_cast<int32_t>(bits));
}

inline std::string Float64Bytes(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return Int32(static_cast<int32_t>(bits & 0xFFFFFFFF)) + Int32(static_cast<int32_t>(bits >> 32));
}

// A variable-length text field: its count, then its bytes.
inline std::string Text(const std::string& text)
{
    return Int32(static_cast<int32_t>(text.size())) + text;
}

inline pvc::CGeoRect Degrees(double north, double south, double east, double west)
{
    return pvc::CGeoRect(pvc::LatToUnits(north), pvc::LatToUnits(south), pvc::LonToUnits(east),
                         pvc::LonToUnits(west));
}

// A table file: header length, byte order, description, narrative name,
// column definitions (each followed by ':'), ';', then the record bytes.
inline std::string MakeTable(const std::vector<std::string>& columns, const std::string& records,
                             const std::string& description = "Test table", const std::string& narrative = "-",
                             char byteOrder = 'L')
{
    std::string header = std::string(1, byteOrder) + ";" + description + ";" + narrative + ";";
    for (const std::string& c : columns)
        header += c + ":";
    header += ";";
    return Int32(static_cast<int32_t>(header.size())) + header + records;
}

// An index file: count, a second header integer, then (offset, size) pairs.
inline std::string MakeIndex(const std::vector<std::pair<int32_t, int32_t>>& entries, int32_t count = -1)
{
    std::string bytes = Int32(count < 0 ? static_cast<int32_t>(entries.size()) : count) + Int32(0);
    for (const auto& [offset, size] : entries)
        bytes += Int32(offset) + Int32(size);
    return bytes;
}

// A sample VENC in a temporary folder: an empty marker and
// "database/DNC17/", copied from the unpacked sample or unpacked from its
// zip file.
class CSampleVenc {
public:
    enum class From { Copy, Zip };

    explicit CSampleVenc(From from = From::Copy)
    {
        if (from == From::Copy) {
            { std::ofstream created(Marker()); }
            fs::create_directories(Databases());
            fs::copy(DncCopy(), Databases() / "DNC17", fs::copy_options::recursive);
            return;
        }
        const std::string zip = ReadBytes(fs::path(QV_SHARED_DATA) / "vpf/dnc17_zip/coa17d.zip");
        vpf::CVenc::InstallFromZip(m_folder.Wide(), zip.data(), static_cast<uint32_t>(zip.size()));
    }

    fs::path Root() const { return m_folder.Path(); }
    fs::path Marker() const { return m_folder.Path() / "quarvane.venc"; }
    fs::path Databases() const { return m_folder.Path() / "database"; }
    // The folder as a client names it, with its separator.
    std::wstring Folder() const { return m_folder.Wide() + L"/"; }

    // A new last-write time, some seconds ahead of every earlier one.
    void Touch()
    {
        fs::last_write_time(Marker(), fs::file_time_type::clock::now() + std::chrono::seconds(++m_touches));
    }

private:
    CTempFolder m_folder;
    int m_touches = 0;
};

} // namespace vpftest
