// The volume that holds a path: its mount point, label, file-system type,
// serial number (the device number) and limits, and the kind of drive it is
// on (fixed, removable, optical, network or memory).
#pragma once

#include <cstdint>
#include <string>

namespace file {

// One line of the system's mount table.
struct SMountEntry {
    std::wstring device, point, type;
};

class CVolumeInfo {
public:
    explicit CVolumeInfo(const std::wstring& path);
    // The volume of a given mount entry (the table is not read).
    explicit CVolumeInfo(const SMountEntry& entry);

    std::wstring GetDescription() const;
    bool IsReady() const { return m_ready; }
    const std::wstring& GetRoot() const { return m_root; }
    const std::wstring& GetFileSystemName() const { return m_fileSystem; }
    const std::wstring& GetDevice() const { return m_device; }
    uint32_t GetSerialNumber() const { return m_serial; }
    uint32_t GetMaxComponentLength() const { return m_maxComponent; }
    // Bytes free for the caller on the volume; 0 when it cannot be asked.
    double GetFreeSpace() const;

    // The short kind used in descriptions: "FDD", "HDD", "NET", "CD", "RAM",
    // "???".
    static std::wstring DriveKind(const std::wstring& fileSystem, const std::wstring& device);

private:
    void ReadVolume();

    std::wstring m_root;
    std::wstring m_volumeName;
    std::wstring m_fileSystem;
    std::wstring m_device;
    uint32_t m_serial = 0;
    uint32_t m_maxComponent = 0;
    uint32_t m_flags = 0;
    bool m_ready = false;
};

// "Removable Disc", "Fixed Disc", "Network Drive", "CD-ROM", "RAM Disc" or
// "Unknown Drive Type" for the volume holding the root.
std::wstring GetDriveTypeText(const std::wstring& root);

// The drive type numbers of the volume holding the path: 2 removable, 3
// fixed, 4 remote, 5 optical, 6 RAM disk, 0 a kind not known; 1 when the
// path has no mounted root. Never throws.
enum : uint32_t {
    kDriveUnknown = 0,
    kDriveNoRootDir = 1,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveCdRom = 5,
    kDriveRamDisk = 6,
};
uint32_t GetDriveType(const std::wstring& path);

} // namespace file
