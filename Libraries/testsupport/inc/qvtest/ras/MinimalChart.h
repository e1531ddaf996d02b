// A chart creator for tests that answers only the image size, the pixels
// and the linear reference, and the entries of chart containers.
#pragma once

#include <ras/ArcCreate.h>
#include <ras/ArcMultiFile.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rastest {

// A creator that answers only the image size, the pixels and the linear
// reference: a two-colour image of one-pixel lines, a block of "text" and a
// checkerboard.
class CMinimalChart : public ras::CArcCreate {
public:
    CMinimalChart(const std::wstring& name, std::wstring folder) : CArcCreate(name), m_folder(std::move(folder)) {}

    void GetImageSize(int32_t& w, int32_t& h) override
    {
        w = width;
        h = height;
    }
    int GetPixel(int32_t x, int32_t y, bool full) override
    {
        if (!full) {
            x *= 6;
            y *= 6;
        }
        if (x % 97 == 0 || y % 61 == 0)
            return 0;   // one-pixel lines
        if (x > 200 && x < 260 && y > 40 && y < 52)
            return ((x / 3 + y / 4) % 3 == 0) ? 0 : 1;   // text-like strokes
        if (x > 300 && y > 200)
            return (x + y) % 2;   // checkerboard
        return 1;
    }
    void GetLinearReference(int, int, pvc::CGeoPoint& position, double& rotation, double& scale) override
    {
        CArcCreate::GetLinearReference(0, 0, position, rotation, scale);
        position = reference;
        rotation = 0.0;
    }
    bool GetOutputFolder(std::wstring& folder, const std::wstring&) override
    {
        folder = m_folder;
        return true;
    }

    int32_t width = 500;
    int32_t height = 300;
    pvc::CGeoPoint reference = [] {
        pvc::CGeoPoint p;
        p.Set(50.5, -1.25);
        return p;
    }();
    std::wstring m_folder;
};

// Every entry of a container by name.
inline std::map<std::wstring, std::vector<uint8_t>> ContainerEntries(const std::wstring& containerPath)
{
    ras::CArcMultiFile container(containerPath, ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite, false);
    ras::CMultiFile::CDirIterator it(container);
    std::map<std::wstring, std::vector<uint8_t>> entries;
    while (it.Next())
        entries[it.GetName()] = it.GetData();
    return entries;
}

// The entry a chart file name maps to, written or read whole.
inline void PutContainerEntry(const std::wstring& name, const std::vector<uint8_t>& bytes)
{
    ras::CArcMultiFile entry(name,
                             ras::CMultiFile::modeCreate | ras::CMultiFile::shareExclusive | ras::CMultiFile::modeReadWrite,
                             false);
    if (!bytes.empty())
        entry.Write(bytes.data(), bytes.size());
    entry.Close();
}

inline std::vector<uint8_t> ContainerEntryBytes(const std::wstring& name)
{
    ras::CArcMultiFile entry(name, ras::CMultiFile::modeRead | ras::CMultiFile::shareDenyWrite, false);
    std::vector<uint8_t> bytes(static_cast<size_t>(entry.GetLength()));
    entry.Read(bytes.data(), bytes.size());
    return bytes;
}

} // namespace rastest
