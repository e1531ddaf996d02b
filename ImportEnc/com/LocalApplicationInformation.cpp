/*
 * Joins the program's version information with the Manager's name and CLSID into the support text,
 * built anew by GetEnvironmentReport on each call.
 */
#include "com/LocalApplicationInformation.h"

#include <ImportEncCom.h>

#include <qvx/EnvironmentReport.h>

namespace importenc {

std::vector<std::pair<std::wstring, plat::com::GUID>> CLocalApplicationInformation::GetComponents()
{
    return {{L"ImportEnc::Application", CLSID_Manager}};
}

std::wstring CLocalApplicationInformation::GetSupportText() const
{
    return GetEnvironmentReport(GetVersionInfo(), {}, GetComponents());
}

} // namespace importenc
