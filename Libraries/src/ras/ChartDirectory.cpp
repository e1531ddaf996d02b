/*
 * Keeps the list of raster charts in a folder together with the names of files that could not be
 * read. One constructor builds it by scanning the chart files, the other loads what Save wrote
 * earlier. Reading and writing share the two Serialize methods, which must run in the same order
 * both ways, charts before unreadable names, because the file holds no markers between them. Save
 * goes through a temporary file, so a failed write leaves the live directory as it was.
 */
#include <ras/ChartDirectory.h>

#include <env/ContextScope.h>
#include <env/ConversionGuard.h>
#include <env/Exception.h>
#include <file/FileFinder.h>
#include <file/FolderOperations.h>
#include <file/TempFile.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <qvx/ProgressMonitor.h>
#include <ras/MoveFileToLiveFolder.h>

#include "FileLayerErrors.h"

namespace ras {

namespace {

constexpr const wchar_t* kChartDirectorySource = L"ChartDirectory";

// The 32-bit counts of the directory file are signed; a negative one is
// damage, not an empty list.
uint32_t ChartDirectoryReadCount(plat::mfc::CArchive& ar)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw plat::mfc::CArchiveException(plat::mfc::CArchiveException::badIndex, ar.GetFile().GetFilePath());
    return static_cast<uint32_t>(count);
}

} // namespace

// Reads the stub of each chart file; one bad file does not end the scan. Charts are keyed by the
// number found inside the file, not by the file name, so two files can collide.
CChartDirectory::CChartDirectory(const CRencFolderName& folder, qvx::CProgressMonitor& monitor) : m_folder(folder)
{
    const file::CFileList list(folder.GetChartsFolder().Combine(L"*.ras"), false, nullptr);
    const uint32_t count = list.GetCount();
    // One step more than there are files: the extra one is taken after the loop, so the scan
    // reaches its end even in an empty folder.
    monitor.Start(static_cast<int>(count) + 1, L"Scanning raster charts");
    // Needed during the scan alone, to name the hidden file in the log message.
    std::map<std::wstring, std::wstring, CNaturalOrder> sourceOf;
    for (uint32_t i = 0; i < count; ++i) {
        monitor.Step(true);
        const std::wstring path = list.GetPath(i);
        try {
            // The inner block turns foreign exceptions into the env types, so that the handlers
            // below need to know just those.
            try {
                auto chart = std::make_shared<CStubFileChartData>(path);
                const std::wstring key = chart->m_chartNumber;
                auto [it, added] = m_charts.emplace(key, chart);
                if (!added) {
                    // The later file wins; the earlier one is no longer listed.
                    monitor.Log(qvx::CLogger::CDestinationSet(0, 1),
                                L"Chart " + key + L" in " + path + L" hides the chart of the same number in " +
                                    sourceOf[key]);
                    it->second = chart;
                }
                sourceOf[key] = path;
            }
            QV_CONVERT_EXCEPTIONS(kChartDirectorySource, 48)
        } catch (const env::CExceptionCancel&) {
            // Cancelling must end the whole scan. This handler has to stand before the general
            // one, which would otherwise record the file as unreadable and carry on.
            throw;
        } catch (const env::CExceptionBase&) {
            env::TakeContextTrail(env::ThreadContextTrail());
            // Names are stored in upper case, so anything compared with this list must be
            // converted in the same way.
            m_unreadable.insert(plat::text::ToUpper(file::CFileName(path).GetTitle()));
        }
    }
    monitor.Step(true);
}

// A directory that was never saved is not an error: the object simply stays empty. A file that
// exists but is damaged does throw.
CChartDirectory::CChartDirectory(const CRencFolderName& folder) : m_folder(folder)
{
    const std::wstring path = folder.FileName_Directory().AsString();
    if (!folder.FileName_Directory().Exists())
        return;
    env::CContextScope scope(L"Opening a raster chart directory file for reading",
                             env::FormatNamedValue(L"_rfn.FileName_Directory()", path), kChartDirectorySource, 88);
    plat::fs::CFile file;
    OpenForReading(file, path);
    plat::mfc::CFileArchiveStream stream(file);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load, 4096);
    uint8_t schema = 1;
    // The lowest and highest schema accepted are both 1. A new file layout needs a higher number
    // here and in Save.
    mfcx::SerializeSchemaByte(ar, schema, 1, 1);
    SerializeCharts(ar);
    SerializeUnreadable(ar);
    ar.Close();
}

void CChartDirectory::Clear()
{
    m_charts.clear();
    m_unreadable.clear();
}

// The layout is a count followed by pairs of key and chart: two charts give 2, key, chart, key,
// chart. Loading empties the list first, so an exception halfway leaves the entries read so far
// and not the old list.
void CChartDirectory::SerializeCharts(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_charts.size());
        for (const auto& [key, chart] : m_charts) {
            env::CContextScope scope(L"Serializing a directory entry", L"", kChartDirectorySource, 110);
            ar << key;
            chart->Serialize(ar);
        }
        return;
    }
    m_charts.clear();
    const uint32_t count = ChartDirectoryReadCount(ar);
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring key;
        ar >> key;
        env::CContextScope scope(L"De-serializing a directory entry", L"", kChartDirectorySource, 122);
        auto chart = std::make_shared<CStubFileChartData>();
        chart->Serialize(ar);
        // As the scan that wrote the file: a repeated key keeps the later chart.
        m_charts[key] = std::move(chart);
    }
}

// Uses the same layout as the charts, a signed 32-bit count and then the names. A count of 0 is
// valid and leaves the list empty.
void CChartDirectory::SerializeUnreadable(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_unreadable.size());
        for (const std::wstring& name : m_unreadable)
            ar << name;
        return;
    }
    m_unreadable.clear();
    const uint32_t count = ChartDirectoryReadCount(ar);
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring name;
        ar >> name;
        m_unreadable.insert(std::move(name));
    }
}

void CChartDirectory::Save()
{
    const std::wstring livePath = m_folder.FileName_Directory().AsString();
    env::CContextScope scope(L"Saving a raster directory file",
                             env::FormatNamedValue(L"_rfn.FileName_Directory()", livePath), kChartDirectorySource,
                             144);
    // Both folders must exist before the temporary file is created in one and moved into the
    // other.
    file::CreateFolderPath(m_folder.GetDirectoryFolder());
    file::CreateFolderPath(m_folder.GetWorkingFolder());
    file::CTempFile temp(false, L"tmp", m_folder.GetWorkingFolder(), L"Quarvane");
    {
        env::CContextScope writing(L"Writing to a temporary file",
                                   env::FormatNamedValue(L"temp.FileName()", temp.FileName().AsString()),
                                   kChartDirectorySource, 151);
        plat::mfc::CFileArchiveStream stream(temp.Open());
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store, 4096);
        uint8_t schema = 1;
        mfcx::SerializeSchemaByte(ar, schema, 1, 1);
        SerializeCharts(ar);
        SerializeUnreadable(ar);
        // Closing the archive writes out what is left in its 4096-byte buffer, so it must come
        // before the file is closed. Both are done before the move, which would otherwise take an
        // incomplete file.
        ar.Close();
        temp.File().Close();
    }
    env::CContextScope moving(L"Copying temporary directory file to the RENC",
                              env::FormatNamedValue(L"dir", livePath) + L" " +
                                  env::FormatNamedValue(L"temp.FileName()", temp.FileName().AsString()),
                              kChartDirectorySource, 163);
    // Reached just when everything was written, since any exception above leaves the function
    // first.
    MoveFileToLiveFolder(temp.FileName().AsString(), livePath);
}

} // namespace ras
