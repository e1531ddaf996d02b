#include <file/VolumeInfo.h>

#include "MountTable.h"

#include <file/FileName.h>
#include <plat/Text.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace file {
namespace {

// The mount that holds the path: the longest mount point that is a prefix.
mounts::Mount MountOf(const std::string& path)
{
    mounts::Mount best;
    for (const auto& m : mounts::ReadMounts()) {
        const bool prefix = path == m.point || m.point == "/" ||
                            (path.rfind(m.point, 0) == 0 && path.size() > m.point.size() && path[m.point.size()] == '/');
        if (prefix && m.point.size() >= best.point.size())
            best = m;
    }
    return best;
}

} // namespace

std::wstring CVolumeInfo::DriveKind(const std::wstring& fileSystem, const std::wstring& device)
{
    if (fileSystem.empty())
        return L"???";
    if (mounts::IsOpticalType(plat::text::ToUtf8(fileSystem)))
        return L"CD";
    if (fileSystem == L"nfs" || fileSystem == L"nfs4" || fileSystem == L"cifs" || fileSystem == L"smb3" ||
        fileSystem.rfind(L"fuse.sshfs", 0) == 0)
        return L"NET";
    if (fileSystem == L"tmpfs" || fileSystem == L"ramfs")
        return L"RAM";
    if (mounts::IsRemovableDevice(plat::text::ToUtf8(device)))
        return L"FDD";
    return L"HDD";
}

CVolumeInfo::CVolumeInfo(const std::wstring& path)
{
    std::error_code ec;
    std::string p = plat::text::ToUtf8(path);
    if (p.empty() || p[0] != '/')
        p = std::filesystem::current_path(ec).string();
    const mounts::Mount m = MountOf(p);
    m_root = plat::text::FromUtf8(m.point);
    m_fileSystem = plat::text::FromUtf8(m.type);
    m_device = plat::text::FromUtf8(m.device);
    ReadVolume();
}

CVolumeInfo::CVolumeInfo(const SMountEntry& entry)
    : m_root(entry.point), m_fileSystem(entry.type), m_device(entry.device)
{
    ReadVolume();
}

void CVolumeInfo::ReadVolume()
{
    m_volumeName = m_device;
    const std::string point = plat::text::ToUtf8(m_root);
    struct statvfs vfs {};
    struct stat st {};
    if (!point.empty() && ::statvfs(point.c_str(), &vfs) == 0 && ::stat(point.c_str(), &st) == 0) {
        m_serial = static_cast<uint32_t>(st.st_dev);
        m_maxComponent = static_cast<uint32_t>(vfs.f_namemax);
        m_flags = static_cast<uint32_t>(vfs.f_flag);
        m_ready = true;
    }
}

double CVolumeInfo::GetFreeSpace() const
{
    const std::string point = plat::text::ToUtf8(m_root);
    struct statvfs vfs {};
    if (point.empty() || ::statvfs(point.c_str(), &vfs) != 0)
        return 0.0;
    return static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
}

std::wstring CVolumeInfo::GetDescription() const
{
    const std::wstring kind = m_root.empty() ? L"???" : DriveKind(m_fileSystem, m_device);
    wchar_t buffer[1024];
    if (m_ready)
        std::swprintf(buffer, 1024, L"%ls [%ls,%ls] %ls", m_root.c_str(), kind.c_str(), m_fileSystem.c_str(),
                      m_volumeName.c_str());
    else
        std::swprintf(buffer, 1024, L"%ls [%ls] Drive not ready", m_root.c_str(), kind.c_str());
    return buffer;
}

std::wstring GetDriveTypeText(const std::wstring& root)
{
    const CVolumeInfo info(root.empty() ? L"/" : root);
    const std::wstring kind = info.GetRoot().empty() ? L"???" : CVolumeInfo::DriveKind(info.GetFileSystemName(), info.GetDevice());
    if (kind == L"FDD")
        return L"Removable Disc";
    if (kind == L"HDD")
        return L"Fixed Disc";
    if (kind == L"NET")
        return L"Network Drive";
    if (kind == L"CD")
        return L"CD-ROM";
    if (kind == L"RAM")
        return L"RAM Disc";
    return L"Unknown Drive Type";
}

uint32_t GetDriveType(const std::wstring& path)
{
    try {
        const CVolumeInfo info(path.empty() ? L"/" : path);
        if (info.GetRoot().empty())
            return kDriveNoRootDir;
        const std::wstring kind = CVolumeInfo::DriveKind(info.GetFileSystemName(), info.GetDevice());
        if (kind == L"FDD")
            return kDriveRemovable;
        if (kind == L"HDD")
            return kDriveFixed;
        if (kind == L"NET")
            return kDriveRemote;
        if (kind == L"CD")
            return kDriveCdRom;
        if (kind == L"RAM")
            return kDriveRamDisk;
        return kDriveUnknown;
    } catch (...) {
        return kDriveNoRootDir;
    }
}

} // namespace file
