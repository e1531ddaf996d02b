/*
 * Gathers support details for an error dialog and hands them to a dialog function registered at
 * run time. The support address comes from the machine-wide registry and stays empty if the key
 * cannot be opened. Until SetMessageDialog has supplied a function, Execute does nothing.
 */
#include <mfcx/ApplicationInformation.h>

#include <plat/Registry.h>
#include <qvx/AppRegistry.h>
#include <qvx/EnvironmentReport.h>

#include <atomic>

namespace mfcx {

std::wstring GetSupportAddress()
{
    plat::reg::CKey key;
    std::wstring address;
    if (plat::reg::CKey::Open(plat::reg::Hive::LocalMachine, qvx::GetMachineKeyPath(), plat::reg::Access::Read,
                              key) == plat::reg::Error::Success)
        key.GetString(L"Support Address", address);
    return address;
}

} // namespace mfcx

std::wstring CLoacalApplicationInformation::GetSupportText() const
{
    return GetEnvironmentReport(GetVersionInfo(), {}, {});
}

namespace {
std::atomic<CLocalSupportAction::MessageDialog> g_dialog{nullptr};
}

void CLocalSupportAction::SetMessageDialog(MessageDialog dialog)
{
    g_dialog = dialog;
}

void CLocalSupportAction::Execute(const std::wstring& errorText)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it meanwhile.
    const MessageDialog dialog = g_dialog;
    if (!dialog)
        return;
    if (m_information) {
        dialog(mfcx::GetSupportAddress(), errorText, *m_information);
        return;
    }
    const CLoacalApplicationInformation info;
    dialog(mfcx::GetSupportAddress(), errorText, info);
}
