// The system's table of mounted file systems, as the special folders and the
// volume descriptions read it (internal to the file library).
#pragma once

#include <string>
#include <vector>

namespace file::mounts {

struct Mount {
    std::string device, point, type;
};

// Every mount in the order the system lists them, mount points unescaped.
std::vector<Mount> ReadMounts();
// Whether a block device (or the disk it is a partition of) is removable.
bool IsRemovableDevice(const std::string& device);
// Whether a block device is a CD-ROM drive (the kernel's SCSI type 5, which
// every optical drive has, whatever its bus); symbolic links are followed.
bool IsCdRomDevice(const std::string& device);
// Optical file systems (CD and DVD).
bool IsOpticalType(const std::string& type);

} // namespace file::mounts
