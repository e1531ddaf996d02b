// What a support message asks of the program: its name (the version
// information's file description) and the text to append after the error,
// which the importers answer with the environment report.
#pragma once

#include <string>

#include <file/FileVersionInfo.h>
#include <mfcx/SupportAction.h>

namespace mfcx {

class CApplicationInformation {
public:
    CApplicationInformation() : m_version(nullptr) {}
    virtual ~CApplicationInformation() = default;

    virtual std::wstring GetSupportText() const { return {}; }
    std::wstring GetFileDescription() const { return m_version.GetString(L"FileDescription"); }
    const file::CFileVersionInfo& GetVersionInfo() const { return m_version; }

private:
    file::CFileVersionInfo m_version;
};

// The support desk's address: the machine setting "Support Address" of the
// program's machine key, empty when none is configured.
std::wstring GetSupportAddress();

} // namespace mfcx

// The importers' application information: the environment report.
class CLoacalApplicationInformation : public mfcx::CApplicationInformation {
public:
    std::wstring GetSupportText() const override;
};

// Opens the support message for an error: recipient, error text and the
// application information go to the message dialog, which the user
// interface layer installs; without one nothing is shown.
class CLocalSupportAction : public mfcx::CSupportAction {
public:
    using MessageDialog = void (*)(const std::wstring& recipient, const std::wstring& errorText,
                                   const mfcx::CApplicationInformation& info);
    static void SetMessageDialog(MessageDialog dialog);

    // Without information the action makes the importers' own at each
    // Execute; with it (kept, not owned: the program's, which outlives the
    // action) the dialog receives that one.
    CLocalSupportAction() = default;
    explicit CLocalSupportAction(const mfcx::CApplicationInformation* information) : m_information(information) {}
    void SetApplicationInformation(const mfcx::CApplicationInformation* information) { m_information = information; }

    void Execute(const std::wstring& errorText) override;

private:
    const mfcx::CApplicationInformation* m_information = nullptr;
};
