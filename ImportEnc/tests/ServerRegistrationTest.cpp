/*
 * Compares the registry before and after the server is registered and unregistered, once through
 * the functions and once by running the program with its switches. The classes root is flattened
 * into a set of text lines, so a whole tree can be checked with one comparison. The fixture first
 * stores a foreign class and takes a snapshot; what registration wrote is the difference from it,
 * and after unregistering the tree must equal the snapshot again.
 */
#include "senc/ServerRegistration.h"

#include "SencTestSupport.h"

#include <plat/Registry.h>
#include <plat/Text.h>
#include <plat/com/Client.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using plat::reg::CKey;
using plat::reg::Hive;
using plat::com::GUID;
using plat::com::S_OK;

// Every key and string value under the classes root, one line each:
// "<path>" for a key, "<path>|<name>=<value>" for a value ("@" the default).
void Dump(const CKey& key, const std::wstring& path, std::set<std::wstring>& lines)
{
    lines.insert(path);
    std::wstring name;
    // The enumeration ends at the first result other than success, which is also how a key without
    // values is handled.
    for (uint32_t i = 0; key.EnumValue(i, name) == plat::reg::Error::Success; ++i) {
        std::wstring value;
        key.GetString(name, value);
        lines.insert(path + L"|" + (name.empty() ? L"@" : name) + L"=" + value);
    }
    for (uint32_t i = 0; key.EnumKey(i, name) == plat::reg::Error::Success; ++i) {
        CKey sub;
        // A subkey that cannot be opened is left out of the dump rather than reported.
        if (key.OpenSubKey(name, plat::reg::Access::Read, sub) == plat::reg::Error::Success)
            Dump(sub, path + L"\\" + name, lines);
    }
}

std::set<std::wstring> ClassesRoot()
{
    std::set<std::wstring> lines;
    CKey root;
    // Without a classes root the set stays empty, so the result can still be compared.
    if (CKey::Open(Hive::CurrentUser, plat::com::kClassesRoot, plat::reg::Access::Read, root) ==
        plat::reg::Error::Success)
        Dump(root, L"", lines);
    return lines;
}

// What registering the program at `program` writes, besides the roots.
std::set<std::wstring> Expected(const std::wstring& program)
{
    const std::wstring libid = L"{c5ed5a52-e9df-42e5-8a0b-0fd13ffc3815}";
    // Keeps the closing slash: "/opt/quarvane/bin/ImportEnc" gives "/opt/quarvane/bin/".
    const std::wstring folder = program.substr(0, program.find_last_of(L'/') + 1);
    std::set<std::wstring> lines = {
        L"\\TypeLib",
        L"\\TypeLib\\" + libid,
        L"\\TypeLib\\" + libid + L"\\1.0",
        L"\\TypeLib\\" + libid + L"\\1.0|@=Quarvane ImportEnc 1.0 Type Library",
        L"\\TypeLib\\" + libid + L"\\1.0\\409",
        L"\\TypeLib\\" + libid + L"\\1.0\\409\\linux64",
        L"\\TypeLib\\" + libid + L"\\1.0\\409\\linux64|@=" + program,
        L"\\TypeLib\\" + libid + L"\\1.0\\FLAGS",
        L"\\TypeLib\\" + libid + L"\\1.0\\FLAGS|@=0",
        L"\\TypeLib\\" + libid + L"\\1.0\\HELPDIR",
        L"\\TypeLib\\" + libid + L"\\1.0\\HELPDIR|@=" + folder,
    };
    const struct {
        const wchar_t* name;
        const wchar_t* clsid;
    } classes[] = {{L"Manager", L"{5eb4574e-71ba-4350-8c43-058f1ee9ca4c}"},
                   {L"CellsForUpdate", L"{322bf0b1-ef92-4119-888a-f3f598850ace}"}};
    for (const auto& c : classes) {
        const std::wstring help = std::wstring(c.name) + L" Class";
        // The name without a version. Adding ".1" gives the versioned one, and CurVer leads from
        // the first to the second: "ImportEnc.Manager" points to "ImportEnc.Manager.1".
        const std::wstring independent = L"\\ImportEnc." + std::wstring(c.name);
        const std::wstring key = L"\\CLSID\\" + std::wstring(c.clsid);
        // Each key needs a line of its own besides the lines of its values, because the dump
        // writes both. The CLSID key itself is not listed, since the foreign class already put it
        // into the snapshot.
        for (const std::wstring& line :
             {independent + L".1", independent + L".1|@=" + help, independent + L".1\\CLSID",
              independent + L".1\\CLSID|@=" + c.clsid, independent, independent + L"|@=" + help,
              independent + L"\\CLSID", independent + L"\\CLSID|@=" + c.clsid, independent + L"\\CurVer",
              independent + L"\\CurVer|@=ImportEnc." + c.name + L".1", key, key + L"|@=" + help,
              key + L"|AppID={3e011166-04bd-40e1-9d32-e7615e63635b}", key + L"\\ProgID",
              key + L"\\ProgID|@=ImportEnc." + c.name + L".1", key + L"\\VersionIndependentProgID",
              key + L"\\VersionIndependentProgID|@=ImportEnc." + c.name, key + L"\\Programmable",
              key + L"\\LocalServer32", key + L"\\LocalServer32|@=" + program,
              key + L"\\LocalServer32|BusName=com.quarvane.ImportEnc", key + L"\\TypeLib",
              key + L"\\TypeLib|@=" + libid})
            lines.insert(line);
    }
    return lines;
}

class ServerRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Another server's class, which neither step may touch.
        CKey other;
        ASSERT_EQ(CKey::Create(Hive::CurrentUser, std::wstring(plat::com::kClassesRoot) + L"\\CLSID\\{other}",
                               plat::reg::Access::All, other),
                  plat::reg::Error::Success);
        ASSERT_EQ(other.SetString(L"", L"Other Class"), plat::reg::Error::Success);
        // Taken after the foreign class is stored, so that class and the keys above it do not
        // count as added.
        m_before = ClassesRoot();
    }
    // What registration added to the hive.
    std::set<std::wstring> Added() const
    {
        // Shows additions only. A line that was removed or changed from the snapshot does not
        // appear here as missing, so the tests compare the whole tree after unregistering.
        std::set<std::wstring> added;
        for (const std::wstring& line : ClassesRoot())
            if (!m_before.count(line))
                added.insert(line);
        return added;
    }

    // Declared before m_registry, which creates its hives below this path.
    senctest::STempFolder m_temp {"qv_importenc_registration"};
    senctest::STempRegistry m_registry {m_temp.path};
    std::set<std::wstring> m_before;
};

TEST_F(ServerRegistrationTest, RegisteringWritesBothClassesAndTheTypeLibraryAndUnregisteringRemovesThem)
{
    // The path is just text to the registration here; the test does not start the program.
    const std::wstring program = L"/opt/quarvane/bin/ImportEnc";
    ASSERT_EQ(s57ui::RegisterImportEncServer(program), S_OK);
    EXPECT_EQ(Added(), Expected(program));
    GUID clsid;
    // Looks the class up by its name without a version, so it also shows that the written keys can
    // be resolved and not merely that they exist.
    ASSERT_EQ(plat::com::CLSIDFromProgID(L"ImportEnc.Manager", &clsid), S_OK);
    EXPECT_EQ(clsid, s57ui::kClsidManager);
    ASSERT_EQ(plat::com::CLSIDFromProgID(L"ImportEnc.CellsForUpdate", &clsid), S_OK);
    EXPECT_EQ(clsid, s57ui::kClsidCellsForUpdate);

    // A second registration must overwrite the same keys: success again, and not one line more.
    ASSERT_EQ(s57ui::RegisterImportEncServer(program), S_OK) << "registering twice";
    EXPECT_EQ(Added(), Expected(program));

    ASSERT_EQ(s57ui::UnregisterImportEncServer(program), S_OK);
    EXPECT_EQ(ClassesRoot(), m_before) << "only the program's keys went";
}

// The program's own switches: nothing shown, no display needed, the
// registration of its real path; 0 on success.
TEST_F(ServerRegistrationTest, TheProgramsSwitchesNeedNoDisplay)
{
    // The program registers its real path, so links are resolved here too, or the expected lines
    // would name a different file. This throws if the program does not exist.
    const std::string program = fs::canonical(QV_IMPORTENC).string();
    const auto run = [&](const std::string& option) {
        // The child process inherits the registry variables set by m_registry and therefore writes
        // to the test's hives. The path is quoted for the shell, both display variables are
        // removed, and a result of 0 means that the program ended normally with exit code 0.
        return std::system(("env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' " + option + " >/dev/null 2>&1").c_str());
    };
    // The second pair covers the per-user switches, the dash and mixed case. It is expected to
    // write the same lines as the first.
    for (const auto& [add, remove] : {std::pair{"/RegServer", "/UnregServer"},
                                      std::pair{"-regserverperuser", "-UNREGSERVERPERUSER"}}) {
        SCOPED_TRACE(add);
        ASSERT_EQ(run(add), 0);
        EXPECT_EQ(Added(), Expected(plat::text::FromUtf8(program)));
        ASSERT_EQ(run(remove), 0);
        // Also required before the next pass, whose additions are measured against the same
        // snapshot.
        EXPECT_EQ(ClassesRoot(), m_before);
    }
}

} // namespace
