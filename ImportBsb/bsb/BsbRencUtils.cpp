#include "bsb/BsbRencUtils.h"

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <plat/Text.h>

#include <filesystem>
#include <system_error>

namespace ras {

namespace {

const wchar_t* const kBsbRencUtilsUnit = L"BsbRencUtils";
constexpr int kRencUtilsLineStub = 30;

} // namespace

std::wstring GetChartArchivePath(const std::wstring& chartKey, const CRencFolderName& store)
{
    return store.GetChartsFolder().Combine(chartKey + L".ras");
}

bool ChartArchiveExists(const std::wstring& chartKey, const CRencFolderName& store)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(plat::text::ToUtf8(GetChartArchivePath(chartKey, store)), ignored);
}

CStubFileChartData ReadChartStubData(const std::wstring& chartKey, const CRencFolderName& store)
{
    env::CContextScope scope(L"Reading existing chart archive", L"De-serializing CStubFileChartData",
                             kBsbRencUtilsUnit, kRencUtilsLineStub);
    return CStubFileChartData(GetChartArchivePath(chartKey, store));
}

void CopyBsbFile(const std::wstring& source, const std::wstring& destination, const wchar_t* unit, int line)
{
    std::error_code error;
    std::filesystem::copy_file(plat::text::ToUtf8(source), plat::text::ToUtf8(destination),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw env::CExceptionUser(L"File copying failed.",
                                  source + L"->" + destination + L"\n" + plat::text::FromUtf8(error.message()), unit,
                                  line);
}

} // namespace ras
