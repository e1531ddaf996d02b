// ImportEnc's application information: the environment report carries the
// Manager class as its one component, so a support message shows how the
// Manager is registered; the support action hands the program's one object
// to the message dialog.
#include "RegistryTestSupport.h"

#include "com/LocalApplicationInformation.h"
#include "senc/ServerRegistration.h"

#include <ImportEncCom.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares the support text built before and after the server is registered, then checks which
// object a support action passes to its dialog. One information object serves throughout, so the
// second text has to show a registration made after the object was. The dialog callback is a free
// function, so what it receives reaches the test through one global. The callback is installed
// just before the action runs and taken out straight after.
struct SAppInfoSupportCall {
    const mfcx::CApplicationInformation* info = nullptr;
    std::wstring text;
};
SAppInfoSupportCall g_appInfoSupportCall;

// Reads the text while the reference is certainly valid, and keeps the address so that the test
// can compare it with its own local object.
void RecordAppInfoSupportCall(const std::wstring&, const std::wstring&, const mfcx::CApplicationInformation& info)
{
    g_appInfoSupportCall.info = &info;
    g_appInfoSupportCall.text = info.GetSupportText();
}

TEST(LocalApplicationInformation, TheReportNamesTheApplicationWithTheManagersRegistration)
{
    // Has to stand before the first report is read: the first half expects no Manager
    // registration, and the registration made later should last no longer than the test.
    senctest::SScratchRegistry hives("qv_importenc_appinfo");
    const auto components = importenc::CLocalApplicationInformation::GetComponents();
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].first, L"ImportEnc::Application");
    EXPECT_EQ(components[0].second, CLSID_Manager);
    EXPECT_EQ(CLSID_Manager, s57ui::kClsidManager) << "the type library's CLSID is the registered one";

    const std::wstring clsidText = L"{5eb4574e-71ba-4350-8c43-058f1ee9ca4c}";
    const std::wstring clsidKey = L"Registry HKEY_CLASSES_ROOT\\CLSID\\" + clsidText + L"\n";
    const importenc::CLocalApplicationInformation info;
    {
        // Not registered: the component's section still names the CLSID.
        const std::wstring text = info.GetSupportText();
        // Stops after the root key, leaving the rest of that line open; the line is cut out below
        // and searched for the CLSID.
        const std::wstring heading = L"\nImportEnc::Application\nRegistry HKEY_CLASSES_ROOT\\";
        const size_t component = text.find(heading);
        ASSERT_NE(component, std::wstring::npos) << text;
        // The heading itself begins with a line break, so a search from component would stop at
        // once and give an empty piece. Starting behind the heading finds the end of the registry
        // line.
        const size_t lineEnd = text.find(L'\n', component + heading.size());
        EXPECT_NE(text.substr(component, lineEnd - component).find(clsidText), std::wstring::npos) << text;
        EXPECT_EQ(text.find(L"Manager Class"), std::wstring::npos);
        EXPECT_NE(text.find(L"Hardware description\n", component), std::wstring::npos);
    }

    ASSERT_EQ(s57ui::RegisterImportEncServer(L"/opt/quarvane/bin/ImportEnc"), plat::com::S_OK);
    const std::wstring text = info.GetSupportText();
    // Once registered, the key line is known in full, so heading, CLSID and line break are matched
    // as one piece.
    const size_t component = text.find(L"\nImportEnc::Application\n" + clsidKey);
    ASSERT_NE(component, std::wstring::npos) << text;
    const size_t hardware = text.find(L"Hardware description\n", component);
    ASSERT_NE(hardware, std::wstring::npos);
    // Cut down to the component's own section, so that a path or name printed elsewhere in the
    // report can't satisfy the checks below.
    const std::wstring registration = text.substr(component, hardware - component);
    for (const wchar_t* part : {L"Manager Class", L"ImportEnc.Manager.1", L"/opt/quarvane/bin/ImportEnc",
                                L"LocalServer32", L"{c5ed5a52-e9df-42e5-8a0b-0fd13ffc3815}"})
        EXPECT_NE(registration.find(part), std::wstring::npos) << part << "\n" << registration;
    EXPECT_EQ(registration.find(L"CellsForUpdate"), std::wstring::npos) << "the one component only";

    // The support action the program gives it hands this object to the dialog.
    CLocalSupportAction::SetMessageDialog(&RecordAppInfoSupportCall);
    CLocalSupportAction action;
    action.SetApplicationInformation(&info);
    action.Execute(L"Problem: one");
    // The callback is static and would otherwise outlast this test, sending later support actions
    // to the recorder.
    CLocalSupportAction::SetMessageDialog(nullptr);
    EXPECT_EQ(g_appInfoSupportCall.info, &info);
    EXPECT_NE(g_appInfoSupportCall.text.find(L"ImportEnc::Application"), std::wstring::npos);
}

} // namespace
