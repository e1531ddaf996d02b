/*
 * Finds chart bases and patch files under one folder and turns each into a list entry. Listing and
 * reading are separate: ListFiles only collects paths, while AddBase and AddUpdate open a file and
 * append one entry. AddBase also records in m_namedPanelFiles the panel images its file names, so
 * Scan can report the unnamed ones only after the last base is read.
 */
#include "bsb/Source_BSB.h"

#include "bsb/BsbPatch.h"
#include "bsb/DocumentationFile.h"

#include <env/ContextScope.h>
#include <file/FileFinder.h>
#include <file/VolumeInfo.h>
#include <qvx/ProgressMonitor.h>

#include <plat/File.h>
#include <plat/Text.h>

namespace {

const wchar_t* const kSourceBsbUnit = L"Source_BSB";
constexpr int kSourceBsbLineAction = 45;

const wchar_t* const kSourceBasePattern = L"*.bsb";
const wchar_t* const kSourceUpdatePattern = L"*.ptc";
const wchar_t* const kSourcePanelPattern = L"*.kap";

} // namespace

// m_folder must stay declared before the two volume members, because their initialisers read it.
CSource_BSB::CSource_BSB(const std::wstring& folder)
    : m_folder(folder),
      m_volumeDescription(file::CVolumeInfo(m_folder.AsString()).GetDescription()),
      m_driveKind(file::GetDriveTypeText(m_folder.AsString()))
{
    // The patch listing runs only when no base was found. A tree holding nothing but "*.kap" files
    // leaves this false.
    m_hasFiles = !ListFiles(kSourceBasePattern).empty() || !ListFiles(kSourceUpdatePattern).empty();
}

std::vector<std::wstring> CSource_BSB::ListFiles(const wchar_t* pattern) const
{
    std::vector<std::wstring> paths;
    file::CFileFinder finder(m_folder.Combine(pattern), file::CFileFinder::FilesOnlyFlags(), true);
    while (finder.Next())
        paths.push_back(finder.GetPath());
    return paths;
}

void CSource_BSB::Scan(qvx::CProgressMonitor& monitor)
{
    // 1. Both listings before any file is read.
    const std::vector<std::wstring> bases = ListFiles(kSourceBasePattern);
    // Both sizes are needed before the monitor starts: 3 bases and 2 updates make 5 steps.
    const std::vector<std::wstring> updates = ListFiles(kSourceUpdatePattern);

    // 2.
    monitor.Start(static_cast<int>(bases.size() + updates.size()),
                  env::TranslateText(L"Scanning BSB/Maptech bases and updates", kSourceBsbUnit,
                                     kSourceBsbLineAction));

    // 3, 4.
    for (const std::wstring& path : bases) {
        if (monitor.IsAborted())
            return;
        AddBase(path);
        monitor.Step(true);
    }
    for (const std::wstring& path : updates) {
        if (monitor.IsAborted())
            return;
        AddUpdate(path);
        monitor.Step(true);
    }

    // 5. The panel files no base names.
    m_skippedFiles.clear();
    // An aborted scan returns before this point, since with some bases unread their panels would
    // wrongly count as unnamed. Both sides are compared as upper-case full paths.
    for (const std::wstring& path : ListFiles(kSourcePanelPattern))
        if (m_namedPanelFiles.count(plat::text::ToUpper(path)) == 0)
            m_skippedFiles.push_back({path, L"no .BSB documentation file names it"});
}

void CSource_BSB::AddBase(const std::wstring& path)
{
    CSourceFile base;
    try {
        ras::CDocumentationFile documentation(path);
        std::wstring number;
        documentation.GetChartNameAndNumber(base.name, number);
        base.chartNumber = plat::text::ToUpper(number);
        base.folder = file::CFileName(path).GetFolderName().AsString();
        pvc::CDateTime edited;
        if (documentation.GetEditionDate(edited))
            base.editionDate = edited;
        documentation.GetPanelKeys(base.panelKeys);
        std::vector<std::wstring> panelFiles;
        documentation.GetPanelFiles(panelFiles);
        // The name is looked up in the base's own folder without regard to case, then stored in
        // upper case, the form Scan compares with. Names that IsSafeBsbFileName rejects are never
        // looked up.
        for (const std::wstring& panelFile : panelFiles)
            if (ras::IsSafeBsbFileName(panelFile))
                m_namedPanelFiles.insert(plat::text::ToUpper(ras::FindFileIgnoringCase(base.folder, panelFile)));
        base.sourceEdition = documentation.GetSourceEdition();
        base.editionNumber = documentation.GetNoticeEdition();
    } catch (const plat::fs::CFileError& e) {
        // The path goes along so that the error can name the file.
        ras::ThrowBsbFileException(e, path);
    }
    base.isUpdate = false;
    // Appended only after every field is read, so a failed read leaves no half-filled entry.
    m_sourceFiles.push_back(std::move(base));
}

void CSource_BSB::AddUpdate(const std::wstring& path)
{
    // Reading the header comes first; if it throws, nothing is appended.
    const ras::CBsbPatch::CHeader header(path);
    CSourceFile update;
    update.name = header.GetName();
    update.editionDate = header.GetEditionDate();
    update.noticeDate = header.GetNoticeDate();
    update.sourceEdition = header.GetSourceEdition();
    update.editionNumber = header.GetEditionNumber();
    update.path = path;
    update.folder = file::CFileName(path).GetFolderName().AsString();
    update.isUpdate = true;
    m_sourceFiles.push_back(std::move(update));
}
