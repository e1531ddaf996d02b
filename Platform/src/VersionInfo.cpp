/*
 * Joins a product's name, version and company into one UTF-8 line.
 */
#include <plat/VersionInfo.h>
#include <plat/Text.h>

namespace plat::version {

std::string VersionLine(const Info& info)
{
    return text::ToUtf8(info.productName) + " " + text::ToUtf8(info.versionText) + " (" +
           text::ToUtf8(info.companyName) + ")";
}

} // namespace plat::version
