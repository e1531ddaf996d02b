#include "MountTable.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace file::mounts {
namespace {

// The mount table writes blanks and the like as three-digit octal escapes.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            field.substr(i + 1, 3).find_first_not_of("01234567") == std::string::npos) {
            out.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

} // namespace

std::vector<Mount> ReadMounts()
{
    std::vector<Mount> mounts;
    std::ifstream in("/proc/self/mounts");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Mount m;
        if (!(fields >> m.device >> m.point >> m.type))
            continue;
        m.point = Unescape(m.point);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

bool IsRemovableDevice(const std::string& device)
{
    if (device.rfind("/dev/", 0) != 0)
        return false;
    // sdb1 -> sdb, mmcblk0p1 -> mmcblk0
    for (std::string name = device.substr(5); !name.empty(); name.pop_back()) {
        std::ifstream in("/sys/block/" + name + "/removable");
        int removable = 0;
        if (in >> removable)
            return removable == 1;
    }
    return false;
}

bool IsCdRomDevice(const std::string& device)
{
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(device, ec);
    if (ec || real.string().rfind("/dev/", 0) != 0)
        return false;
    std::ifstream in("/sys/class/block/" + real.filename().string() + "/device/type");
    int type = -1;
    return (in >> type) && type == 5;
}

bool IsOpticalType(const std::string& type)
{
    return type == "iso9660" || type == "udf";
}

} // namespace file::mounts
