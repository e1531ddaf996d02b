/*
 * Rebuilds an installed chart from source files gathered in the store's working folder and moves
 * the result over the old container. The documentation file comes from its patch or out of the
 * installed container, the image file only from its patch, and the chart creator converts the two.
 * One list of paths ties the steps together: its first element is the container to be built, the
 * later ones are the sources, and it serves the existence check, the move and the removal. An
 * exception on the way skips that removal.
 */
#include "bsb/BsbUpdateFullChart.h"

#include "bsb/BsbRencUtils.h"
#include "bsb/ChartCreate_BSB.h"

#include <ras/ArcMultiFile.h>
#include <ras/MoveFileToLiveFolder.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <plat/File.h>
#include <plat/Text.h>

#include <filesystem>
#include <system_error>

namespace ras {

namespace {

const wchar_t* const kFullChartUnit = L"BsbUpdateFullChart";
// Fixed numbers that are passed on with the unit name to tell the steps apart in contexts and
// exceptions; they do not follow the real position of the code.
constexpr int kFullLineScope = 40;
constexpr int kFullLineDocumentation = 55;
constexpr int kFullLineRecover = 65;
constexpr int kFullLineImage = 80;
constexpr int kFullLineInstall = 90;
constexpr int kFullLineNotCreated = 100;
constexpr int kFullLineCopy = 120;

const qvx::CLogger::CDestinationSet kFullChartLogs(0, 1);

// The whole "bsb" entry of the installed chart into a file of the working
// folder.
void RecoverDocumentationFile(const std::wstring& chartKey, const CRencFolderName& store,
                              const std::wstring& destination)
{
    const std::wstring archive = GetChartArchivePath(chartKey, store);
    // An entry is addressed by the container's path with the entry's extension in place of the
    // four characters ".ras": "charts/K1.ras" becomes "charts/K1.bsb".
    CArcMultiFile entry(archive.substr(0, archive.size() - 4) + L".bsb",
                        CMultiFile::modeRead | CMultiFile::shareDenyWrite, true);
    std::vector<uint8_t> bytes(static_cast<size_t>(entry.GetLength()));
    // A short read has to stop here, or a truncated documentation file would go into the
    // conversion.
    if (entry.Read(bytes.data(), bytes.size()) < bytes.size())
        throw env::CExceptionUser(L"Unable to read the file correctly", archive, kFullChartUnit, kFullLineRecover);
    entry.Close();
    try {
        plat::fs::CFile out(plat::text::ToUtf8(destination), plat::fs::Access::Write, plat::fs::Share::DenyAll,
                            plat::fs::Disposition::CreateAlways);
        out.Write(bytes.data(), bytes.size());
        // Closed inside the try, so that an error raised by the close is reported with the
        // destination's path as well.
        out.Close();
    } catch (const plat::fs::CFileError& e) {
        ThrowBsbFileException(e, destination);
    }
}

// Best effort: the error_code overload does not throw for a file that is missing or in use. The
// list also holds the container's path, where no file is left after the move.
void RemoveWorkingFiles(const std::vector<std::wstring>& files)
{
    for (const std::wstring& path : files) {
        std::error_code ignored;
        std::filesystem::remove(plat::text::ToUtf8(path), ignored);
    }
}

} // namespace

void PutPatchInWorkingFolder(const CBsbPatch& patch, const file::CFolderName& workingFolder,
                             std::vector<std::wstring>& workingFiles)
{
    const std::wstring destination = patch.GetSubType() == BsbPatchSubType::Kap
                                         ? workingFolder.Combine(patch.GetWorkingName() + L".kap")
                                         : workingFolder.Combine(patch.GetDocumentationFileName());
    CopyBsbFile(patch.GetPath(), destination, kFullChartUnit, kFullLineCopy);
    // Recorded only after the copy has succeeded, as a failed copy leaves by exception.
    workingFiles.push_back(destination);
}

std::vector<std::wstring> BsbUpdateFullChart(qvx::CProgressMonitor& monitor,
                                             const std::shared_ptr<CBsbPatch>& documentationPatch,
                                             const std::shared_ptr<CBsbPatch>& imagePatch,
                                             const CRencFolderName& store)
{
    env::CContextScope scope(L"Performing full chart replacement", L"", kFullChartUnit, kFullLineScope);

    // 1, 2.
    const std::wstring chartKey = documentationPatch ? documentationPatch->GetChartKey() : imagePatch->GetChartKey();
    const file::CFolderName working = store.GetWorkingFolder();
    // The container's path must stay the first element, because the steps below take it with
    // front().
    std::vector<std::wstring> workingFiles{working.Combine(chartKey + L".ras")};
    bool created = false;
    if (!working.Exists()) {
        working.Create();
        created = true;
    }

    // 3. The documentation file.
    if (documentationPatch) {
        env::CContextScope step(L"Putting .BSB file in working folder", L"", kFullChartUnit, kFullLineDocumentation);
        PutPatchInWorkingFolder(*documentationPatch, working, workingFiles);
    } else {
        env::CContextScope step(L"Recovering old .BSB file from .ras file", L"", kFullChartUnit, kFullLineRecover);
        // Without a documentation patch the image patch supplies the name under which the
        // recovered file is stored.
        const std::wstring destination = working.Combine(imagePatch->GetDocumentationFileName());
        RecoverDocumentationFile(chartKey, store, destination);
        workingFiles.push_back(destination);
    }

    // This case is logged, not thrown, so control still reaches the clean-up and the documentation
    // file put there above is removed again.
    if (!imagePatch) {
        // 4.
        monitor.Log(kFullChartLogs, L"BSB full chart replacement failed: " + chartKey + L" - no KAP patch file");
    } else {
        // 5.
        {
            env::CContextScope step(L"Putting .KAP file working folder", L"", kFullChartUnit, kFullLineImage);
            PutPatchInWorkingFolder(*imagePatch, working, workingFiles);
        }
        // 6. The options the chart was installed with.
        {
            env::CContextScope step(L"Installing full chart update", L"", kFullChartUnit, kFullLineInstall);
            // Read from the installed container, which still is the old one until the move below.
            const CStubFileChartData stub = ReadChartStubData(chartKey, store);
            const CChartCreate_BSB chart(monitor, chartKey, working.AsString(), working.AsString(),
                                         stub.m_scaledTo200Microns, stub.m_antiAliased);
            // The writer declines some charts without an exception (a
            // palette of more than 128 colours): nothing to move then.
            if (chart.GetContainerPath().empty() ||
                !std::filesystem::exists(plat::text::ToUtf8(workingFiles.front())))
                throw env::CExceptionUser(L"The replacement chart could not be created", chartKey, kFullChartUnit,
                                          kFullLineNotCreated);
        }
        // 7.
        MoveFileToLiveFolder(workingFiles.front(), GetChartArchivePath(chartKey, store));
        monitor.Log(kFullChartLogs, L"BSB full chart update installed: " + chartKey);
    }

    // 8.
    RemoveWorkingFiles(workingFiles);
    // A folder that was there before the call is left in place.
    if (created)
        working.Delete();
    // The files behind these paths have been removed by now; the list only tells what was used.
    return workingFiles;
}

} // namespace ras
