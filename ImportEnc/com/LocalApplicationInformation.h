// ImportEnc's application information for the support message: the
// environment report of the program with one component, the Manager class
// ("ImportEnc::Application"), so that a support message shows the program
// module and how the Manager is registered. The application object gives
// it to the support action it holds.
#pragma once

#include <mfcx/ApplicationInformation.h>

#include <plat/ComError.h>

#include <string>
#include <utility>
#include <vector>

namespace importenc {

class CLocalApplicationInformation : public mfcx::CApplicationInformation {
public:
    // The one component of the report: its name and the Manager's CLSID.
    static std::vector<std::pair<std::wstring, plat::com::GUID>> GetComponents();

    std::wstring GetSupportText() const override;
};

} // namespace importenc
