// The drive that holds a folder, opened so that its disc can be ejected
// before the user is asked for the next one. Only an optical disc (an
// iso9660 or udf file system mounted from a CD-ROM drive) is ever opened:
// read-only and non-blocking, then removal is allowed and the tray opened
// with the CD-ROM requests. Every other volume (a fixed or removable disk, a
// network or memory file system, a path without a mount entry) is never
// opened, nothing is sent to it and Eject says false, so an update folder
// copied to a data disk can never take that disk away.
//
// Locking and dismounting a volume have no counterpart here: the kernel
// refuses to eject a disc that is still mounted or open elsewhere, and
// Eject then says false (callers go on as if it had been ejected).
#pragma once

#include <file/FileName.h>
#include <file/VolumeInfo.h>

#include <string>

namespace file {

class CVolumeDevice : public CVolumeInfo {
public:
    // The system calls ejection makes (tests give their own).
    class CDeviceIo {
    public:
        // Whether the block device is a CD-ROM drive.
        virtual bool IsCdRomDrive(const std::wstring& device) = 0;
        // A descriptor, or -1.
        virtual int Open(const std::wstring& device, int flags) = 0;
        // 0 when the request succeeded.
        virtual int Control(int descriptor, unsigned long request, unsigned long argument) = 0;
        virtual void Close(int descriptor) = 0;

    protected:
        ~CDeviceIo() = default;
    };
    // The real device calls.
    static CDeviceIo& SystemDeviceIo();

    // The drive of the folder's volume, opened when it holds an optical disc.
    explicit CVolumeDevice(CFolderName folder);
    CVolumeDevice(const CVolumeInfo& volume, CDeviceIo& io);
    ~CVolumeDevice();
    CVolumeDevice(const CVolumeDevice&) = delete;
    CVolumeDevice& operator=(const CVolumeDevice&) = delete;

    // Allows removal and ejects the disc; true when it was ejected. Never
    // throws.
    bool Eject() noexcept;
    bool IsOpen() const { return m_descriptor >= 0; }

private:
    CDeviceIo& m_io;
    int m_descriptor = -1;
};

} // namespace file

// The name the ENC importer knows the class by.
using CRemovableDrive = file::CVolumeDevice;
