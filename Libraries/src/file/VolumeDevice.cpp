#include <file/VolumeDevice.h>

#include "MountTable.h"

#include <plat/Text.h>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace file {
namespace {

class CSystemDeviceIo final : public CVolumeDevice::CDeviceIo {
public:
    bool IsCdRomDrive(const std::wstring& device) override
    {
        return mounts::IsCdRomDevice(plat::text::ToUtf8(device));
    }
    int Open(const std::wstring& device, int flags) override
    {
        return ::open(plat::text::ToUtf8(device).c_str(), flags | O_CLOEXEC);
    }
    int Control(int descriptor, unsigned long request, unsigned long argument) override
    {
        return ::ioctl(descriptor, request, argument) < 0 ? -1 : 0;
    }
    void Close(int descriptor) override { ::close(descriptor); }
};

} // namespace

CVolumeDevice::CDeviceIo& CVolumeDevice::SystemDeviceIo()
{
    static CSystemDeviceIo io;
    return io;
}

CVolumeDevice::CVolumeDevice(CFolderName folder)
    : CVolumeDevice(CVolumeInfo(folder.AsString()), SystemDeviceIo())
{
}

CVolumeDevice::CVolumeDevice(const CVolumeInfo& volume, CDeviceIo& io) : CVolumeInfo(volume), m_io(io)
{
    const std::wstring& device = GetDevice();
    // Only an optical file system on a CD-ROM drive is opened (the drive's
    // kind is asked for no other volume).
    if (device.empty() || !mounts::IsOpticalType(plat::text::ToUtf8(GetFileSystemName())) ||
        !m_io.IsCdRomDrive(device))
        return;
    m_descriptor = m_io.Open(device, O_RDONLY | O_NONBLOCK);
}

CVolumeDevice::~CVolumeDevice()
{
    if (m_descriptor >= 0)
        m_io.Close(m_descriptor);
}

bool CVolumeDevice::Eject() noexcept
{
    if (m_descriptor < 0)
        return false;
    if (m_io.Control(m_descriptor, CDROM_LOCKDOOR, 0) != 0)
        return false;
    return m_io.Control(m_descriptor, CDROMEJECT, 0) == 0;
}

} // namespace file
