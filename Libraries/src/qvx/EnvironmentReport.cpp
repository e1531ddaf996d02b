/*
 * Builds a plain-text report on the running program and its machine, meant to be read by a person.
 * GetEnvironmentReport joins the parts in a fixed order, and each part returns its own piece of
 * text. The registry parts all go through DumpRegistry, which writes stars in place of values
 * whose names suggest a secret. Problems mostly become lines in the report, so that one unreadable
 * key does not end it. Building the report also touches the system: it makes a probe file in three
 * folders and asks for the application's registry keys to be created.
 */
#include <qvx/EnvironmentReport.h>

#include <file/FileName.h>
#include <file/FolderOperations.h>
#include <file/SpecialFolder.h>
#include <plat/Text.h>
#include <pvc/DateTime.h>
#include <qvx/AppRegistry.h>
#include <winx/ErrorText.h>
#include <file/FilePE.h>
#include <file/FileVersionInfo.h>
#include <winx/PerformanceMonitor.h>
#include <winx/RegistryKey.h>
#include <winx/SystemInfo.h>

#include <unistd.h>

#include <cwchar>
#include <fstream>

namespace {

// Never cuts: a text as long as the column or longer is returned whole, with no blank after it.
std::wstring Pad(const std::wstring& text, size_t width)
{
    return text.size() >= width ? text : text + std::wstring(width - text.size(), L' ');
}

// Knows only two hives, and the classes root would fall to the local machine. Code that may meet
// the classes root has to use HiveFor.
plat::reg::Hive HiveOf(RegistryRoot root)
{
    return root == RegistryRoot::CurrentUser ? plat::reg::Hive::CurrentUser : plat::reg::Hive::LocalMachine;
}

// The classes root is kept under the user's "Software\Classes".
std::wstring PathIn(RegistryRoot root, const std::wstring& path)
{
    // Goes together with HiveFor: the path is changed here and the hive there, and a key is found
    // only if both are applied.
    if (root != RegistryRoot::ClassesRoot)
        return path;
    return path.empty() ? kClassesRootPath : std::wstring(kClassesRootPath) + L"\\" + path;
}

plat::reg::Hive HiveFor(RegistryRoot root)
{
    return root == RegistryRoot::ClassesRoot ? plat::reg::Hive::CurrentUser : HiveOf(root);
}

std::wstring ErrorText(plat::reg::Error e)
{
    switch (e) {
    case plat::reg::Error::FileNotFound: return L"The system cannot find the file specified.";
    case plat::reg::Error::AccessDenied: return L"Access is denied.";
    default: return winx::GetErrorText(static_cast<uint32_t>(e));
    }
}

// A negative limit shows binary data whole; otherwise it is the number of bytes shown. The other
// types ignore it.
std::wstring ValueText(plat::reg::Type type, const std::vector<uint8_t>& data, int limit)
{
    auto textOf = [&](size_t from, size_t to) {
        return plat::text::FromUtf16LE(data.data() + from, to - from);
    };
    switch (type) {
    case plat::reg::Type::Sz:
    case plat::reg::Type::ExpandSz: {
        // The text is stored as UTF-16, two bytes a unit, so an odd last byte is dropped. One
        // closing zero is removed if it is there.
        std::wstring t = textOf(0, data.size() & ~size_t(1));
        if (!t.empty() && t.back() == L'\0')
            t.pop_back();
        return t;
    }
    case plat::reg::Type::Binary: {
        // Five bytes 01 to 05 with a limit of 4 give "0102 0304...": bytes are grouped in pairs,
        // and the dots show that some were left out.
        const size_t n = limit < 0 ? data.size() : std::min(data.size(), static_cast<size_t>(limit));
        std::wstring t;
        wchar_t hex[4];
        for (size_t i = 0; i < n; ++i) {
            std::swprintf(hex, 4, L"%02X", data[i]);
            t += hex;
            if (i % 2 == 1 && i + 1 < n)
                t += L' ';
        }
        if (n < data.size())
            t += L"...";
        return t;
    }
    case plat::reg::Type::Dword: {
        if (data.size() < 4)
            return L"??";
        // The lowest byte comes first. The top byte is cast before its shift, because as an int it
        // could run into the sign bit. Bytes 10 00 00 00 give "0x00000010(16)".
        const uint32_t v = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
        wchar_t buffer[40];
        std::swprintf(buffer, 40, L"0x%08X(%lu)", v, static_cast<unsigned long>(v));
        return buffer;
    }
    case plat::reg::Type::MultiSz: {
        std::wstring all = textOf(0, data.size() & ~size_t(1));
        if (!all.empty() && all.back() == L'\0')
            all.pop_back();
        std::wstring t;
        size_t start = 0;
        // The strings are separated by zeros and each goes on a line of its own; empty ones are
        // skipped. The last pass sets start beyond the size, which ends the loop.
        while (start <= all.size()) {
            size_t end = all.find(L'\0', start);
            if (end == std::wstring::npos)
                end = all.size();
            if (end > start)
                t += all.substr(start, end - start) + L"\r\n";
            start = end + 1;
        }
        return t;
    }
    default:
        return L"??";
    }
}

} // namespace

bool IsSecretValueName(const std::wstring& name)
{
    // The words are looked for anywhere in the name and in any case, so "UserPassword" is masked
    // too.
    const std::wstring n = plat::text::ToLower(name);
    for (const wchar_t* word : {L"password", L"passwd", L"token", L"secret", L"credential", L"apikey", L"hw_id"})
        if (n.find(word) != std::wstring::npos)
            return true;
    // "Key", "Licence Key", "Access_Key": a key as the last word.
    return n == L"key" || (n.size() > 3 && n.compare(n.size() - 3, 3, L"key") == 0 &&
                           !std::iswalpha(static_cast<wint_t>(n[n.size() - 4])));
}

std::wstring GetRegistryRootName(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot: return L"HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser: return L"HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine: return L"HKEY_LOCAL_MACHINE";
    }
    return L"?";
}

std::wstring GetRegistryTypeName(uint32_t type)
{
    // The position in the table is the registry's own type number, so the order must not change.
    // Numbers outside 1 to 9 are shown as unknown.
    static const wchar_t* const names[] = {L"Unknown", L"REG_SZ", L"REG_EXPAND_SZ", L"REG_BINARY", L"REG_DWORD",
                                           L"REG_DWORD_BIG_ENDIAN", L"REG_LINK", L"REG_MULTI_SZ",
                                           L"REG_RESOURCE_LIST", L"REG_FULL_RESOURCE_DESCRIPTOR"};
    return type >= 1 && type <= 9 ? names[type] : L"Unknown";
}

// Adds a key's values and then its subkeys to the lines. Depth 0 stops after the values, a
// positive depth goes down that many levels, and a negative one has no limit. Each level is
// indented by four more blanks.
int32_t DumpRegistry(std::vector<std::wstring>& lines, RegistryRoot root, const std::wstring& path, int depth,
                     int binaryLimit, int indent)
{
    plat::reg::CKey key;
    const plat::reg::Error opened = plat::reg::CKey::Open(HiveFor(root), PathIn(root, path), plat::reg::Access::Read, key);
    // A key that cannot be opened leaves a line with the reason, and its error is returned;
    // nothing is thrown.
    if (opened != plat::reg::Error::Success) {
        lines.push_back(L"<< Unable to open key >> " + path + L"  " + ErrorText(opened));
        return static_cast<int32_t>(opened);
    }
    const std::wstring blanks(static_cast<size_t>(indent), L' ');
    plat::reg::KeyInfo info;
    if (const auto e = key.QueryInfo(info); e != plat::reg::Error::Success) {
        lines.push_back(L"<< Unable to open key value >> " + ErrorText(e));
    } else {
        for (uint32_t i = 0; i < info.valueCount; ++i) {
            std::wstring name;
            plat::reg::Type type = plat::reg::Type::None;
            std::vector<uint8_t> data;
            // A value that cannot be read costs one line only, and the loop goes on to the next.
            if (key.EnumValue(i, name, &type) != plat::reg::Error::Success ||
                key.QueryValue(name, type, data) != plat::reg::Error::Success) {
                lines.push_back(L"<< Unable to enumerate key value >> ");
                continue;
            }
            // Masked values keep their name and type in the report, so a reader can still see that
            // they exist.
            const std::wstring text = IsSecretValueName(name) ? L"********" : ValueText(type, data, binaryLimit);
            lines.push_back(blanks + name + L"[" + GetRegistryTypeName(static_cast<uint32_t>(type)) + L"] = " + text);
        }
    }
    int32_t last = 0;
    if (depth == 0)
        return last;
    // There is no count to go by: the loop runs until the registry says that there are no more
    // subkeys.
    for (uint32_t i = 0;; ++i) {
        std::wstring name;
        const plat::reg::Error e = key.EnumKey(i, name);
        if (e == plat::reg::Error::NoMoreItems)
            break;
        // Any other error has to end the loop too, since an error that came back at every index
        // would keep it running.
        if (e != plat::reg::Error::Success) {
            lines.push_back(blanks + L"[KEY]");
            lines.push_back(L"<< Unable to enumerate key >> " + ErrorText(e));
            last = static_cast<int32_t>(e);
            break;
        }
        lines.push_back(blanks + name + L"[KEY]");
        // The path is passed from the root down, because each call opens its key anew. A depth of
        // 2 goes to 1 and then 0, while a negative one stays at -1.
        last = DumpRegistry(lines, root, path.empty() ? name : path + L"\\" + name, depth < 0 ? -1 : depth - 1,
                            binaryLimit, indent + 4);
    }
    return last;
}

std::wstring GetRegistryKeyReport(RegistryRoot root, const std::wstring& path)
{
    std::wstring text = L"Registry " + GetRegistryRootName(root) + L"\\" + path + L"\n";
    std::vector<std::wstring> lines;
    // All levels below the key are listed, with at most 40 bytes of each binary value.
    DumpRegistry(lines, root, path, -1, 40);
    for (const auto& l : lines)
        text += l + L"\n";
    return text + L"\n";
}

std::wstring GetEnvironmentHeader(const file::CFileVersionInfo& version)
{
    std::wstring text = version.GetString(L"FileDescription") + L"\n";
    text += file::GetModuleFilePath(nullptr) + L"\n";
    text += version.FormatVersion();
    const std::wstring special = version.GetString(L"SpecialBuild");
    if (!special.empty())
        text += L" " + special;
    text += L"\n";
    text += version.GetString(L"LegalCopyright") + L"\n";
    // One moment serves both the time and the zone text, so the zone's daylight saving state fits
    // the time shown.
    const pvc::CDateTime now = pvc::CDateTime::Now();
    text += L"System time " + now.ToDebugText() + L" UTC\nSystem timezone " +
            pvc::CDateTime::ZoneText(now, pvc::CTimeZone::Local(), pvc::DaylightModes::Automatic) + L"\n";
    text += winx::COSVersion().GetDescriptionWithBrowser() + L" " + winx::CSystemInfo().GetDescription() + L"\n";
    text += L"Touch Capabilities: None\n";
    text += L"User Profile: Normal\n";
    winx::CProcessLog log;
    text += winx::CProcessLog::GetHeading() + L"\n" + log.GetSampleLine() + L"\n\n";
    return text;
}

// A null module stands for the running program, whose name is then taken from the first entry of
// its own list. An empty list gives an empty name.
std::wstring GetDependencyReport(const std::wstring* module)
{
    const file::CModuleDependancyList list = module ? file::CModuleDependancyList(*module) : file::CModuleDependancyList();
    std::wstring name = module ? *module : (list.empty() ? std::wstring() : list.front());
    std::wstring text = L"Dependency list for " + plat::text::ToLower(name) + L"\n";

    struct Row { std::wstring name, path, version; };
    std::vector<Row> rows;
    for (const auto& entry : list) {
        const file::CFileVersionInfo v(entry.c_str());
        // Only a matching signature shows that the file carries version data; without it the row
        // says so instead of showing a version.
        const bool hasVersion = v.GetFixedInfo().signature == file::kFixedFileInfoSignature;
        rows.push_back({entry, v.GetFilePath(), hasVersion ? v.FormatVersion() : L"<< No Version >>"});
    }
    // A Windows module list summarises the system's API sets in one line.
    std::wstring refFolder, refVersion;
    for (const auto& r : rows) {
        if (plat::text::ToLower(r.name) == L"kernelbase.dll" &&
            plat::text::ToLower(r.path).find(L"\\windows\\system32\\") != std::wstring::npos) {
            // The closing backslash is kept, so that the later prefix test matches this folder and
            // not one whose name merely starts the same way.
            refFolder = r.path.substr(0, r.path.rfind(L'\\') + 1);
            refVersion = r.version;
            break;
        }
    }
    int counted = 0;
    for (const auto& r : rows) {
        const std::wstring lower = plat::text::ToLower(r.name);
        const bool core = lower.rfind(L"api-ms-win-core-", 0) == 0;
        // A file is folded into the summary only if its name, folder and version all fit. One from
        // another place or version keeps its own row and so stands out. Without a reference folder
        // every row is printed.
        if (core && !refFolder.empty() && plat::text::ToLower(r.path).rfind(plat::text::ToLower(refFolder), 0) == 0 &&
            r.version == refVersion) {
            ++counted;
            continue;
        }
        text += Pad(r.name, 20) + Pad(r.version, 20) + r.path + L"\n";
    }
    if (counted > 0)
        text += L"api-ms-win-core-*   " + Pad(refVersion, 20) + refFolder + L"   (" + std::to_wstring(counted) +
                L" other files)\n";
    return text;
}

std::wstring GetFolderWriteReport()
{
    std::wstring text;
    for (int kind : {5, 6, 7}) {
        const file::CFolderName folder = file::GetSpecialFolder(kind);
        bool writable = false;
        // A name of our own, never a user's file of a fixed name.
        try {
            // An exception here is what marks a folder as not writable, whatever its cause.
            const file::CFileName probe =
                file::MakeUniqueFileName(L"tmp", folder, L"Testing_for_writable_file");
            // Set before the probe file is removed, so the outcome of the removal does not change
            // the answer.
            writable = true;
            ::unlink(plat::text::ToUtf8(probe.AsString()).c_str());
        } catch (...) {
            writable = false;
        }
        text += L"Folder \"" + folder.AsString() + (writable ? L"\" is writable\n" : L"\" is not writable\n");
    }
    return text;
}

std::wstring GetRegistryReport()
{
    std::wstring text;
    const std::pair<RegistryRoot, std::wstring> keys[] = {{RegistryRoot::CurrentUser, qvx::GetUserKeyPath()},
                                                          {RegistryRoot::LocalMachine, qvx::GetMachineKeyPath()}};
    for (const auto& [root, path] : keys) {
        // Asks for the key to be created to learn whether it can be written, and adds a line only
        // on failure. The contents are listed afterwards in a second pass, so these warnings stand
        // together at the top.
        plat::reg::CKey key = winx::CreateRegistryKey(HiveOf(root), path);
        if (!key.IsOpen())
            text += L"Registry " + GetRegistryRootName(root) + L"\\" + path + L" not writable\n";
    }
    text += L"\n";
    for (const auto& [root, path] : keys)
        text += GetRegistryKeyReport(root, path);
    return text;
}

std::wstring GetComRegistrationReport(const plat::com::GUID& id)
{
    wchar_t buffer[64];
    // The text has 38 characters with its braces, so it fits the buffer with room to spare.
    std::swprintf(buffer, 64, L"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.Data1, id.Data2, id.Data3,
                  id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    // The id may belong to a class, an interface or a type library, so all three places are read.
    // The longest report wins, as a key that is not there yields little more than its error line.
    const std::wstring clsid = GetRegistryKeyReport(RegistryRoot::ClassesRoot, std::wstring(L"CLSID\\") + buffer);
    const std::wstring iface = GetRegistryKeyReport(RegistryRoot::ClassesRoot, std::wstring(L"Interface\\") + buffer);
    const std::wstring typelib = GetRegistryKeyReport(RegistryRoot::ClassesRoot, std::wstring(L"TypeLib\\") + buffer);
    const std::wstring& pick = clsid.size() > iface.size() ? clsid : iface;
    return typelib.size() > pick.size() ? typelib : pick;
}

std::wstring GetHardwareReport()
{
    std::wstring text = L"Hardware description\n";
    std::ifstream cpu("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpu, line)) {
        // The processor file repeats this line for each logical processor; the first is enough.
        if (line.rfind("model name", 0) == 0) {
            const size_t colon = line.find(':');
            // Skips the colon and the blank after it, so "model name : Example" gives "Example". A
            // line without a colon is shown whole.
            text += L"    Processor = " + plat::text::FromUtf8(colon == std::string::npos ? line : line.substr(colon + 2)) + L"\n";
            break;
        }
    }
    for (const char* field : {"sys_vendor", "product_name", "product_version", "bios_vendor", "bios_version"}) {
        std::ifstream in(std::string("/sys/devices/virtual/dmi/id/") + field);
        std::string value;
        // A field that is missing, empty or not readable for this user is left out without a
        // message.
        if (std::getline(in, value) && !value.empty())
            text += L"    " + plat::text::FromUtf8(field) + L" = " + plat::text::FromUtf8(value) + L"\n";
    }
    return text + L"\n";
}

std::wstring GetEnvironmentReport(const file::CFileVersionInfo& version, const std::vector<std::wstring>& modules,
                                  const std::vector<std::pair<std::wstring, plat::com::GUID>>& components)
{
    std::wstring text = GetEnvironmentHeader(version);
    // The running program comes first, then each module the caller named, so a library used by
    // several of them is listed more than once.
    text += GetDependencyReport(nullptr);
    for (const auto& m : modules)
        text += GetDependencyReport(&m);
    text += L"\n";
    text += GetFolderWriteReport();
    text += GetRegistryReport();
    for (const auto& [name, id] : components)
        text += name + L"\n" + GetComRegistrationReport(id) + L"\n\n";
    text += GetHardwareReport();
    return text;
}
