/*
 * Judges the folders and zips a user picks as the source of a database or of updates, and words
 * the answer for the page. A zip goes through CZipCheck::CheckZip, which runs one of the two
 * EvaluateZip functions and keeps the result under its lock until TakeResult copies it. The result
 * holds the scratch folder, whose path can then be checked by CheckDatabaseFolder like a picked
 * folder. Refusals come back as messages in the result, while unreadable entries throw and are
 * turned into a message by CheckZip.
 */
#include "venc/FindSource.h"

#include "venc/DatabaseName.h"
#include "venc/FileCompare.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileFinder.h>
#include <file/VolumeInfo.h>
#include <plat/Text.h>
#include <qvx/Unzipper.h>
#include <vc/ReferenceCount.h>
#include <vpf/Cache.h>
#include <vpf/Database.h>
#include <vpf/TableValues.h>

#include <algorithm>
#include <exception>

namespace vpf {

namespace {

constexpr int kTemporaryFolderKind = 12;
constexpr const wchar_t* kScratchPrefix = L"quarvane";
constexpr const wchar_t* kFindDatabaseUnit = L"WizPage_Find_Database";

SZipResult Refused(const std::wstring& message)
{
    SZipResult result;
    result.message = message;
    return result;
}

bool SameZipName(const std::wstring& a, const std::wstring& b)
{
    return plat::text::ToLower(a) == plat::text::ToLower(b);
}

// Extracts an entry of a zip (the inner zip innerName of it when given); a
// failure names the zip, the member and the reason only, never the entry's
// number or the scratch folder it was to go into.
void ExtractEntry(CUnzipper& unzipper, uint64_t entry, const file::CFolderName& folder, const std::wstring& zip,
                  const std::wstring& innerName = std::wstring())
{
    try {
        unzipper.ExtractFile(entry, folder.AsString());
    } catch (const env::CExceptionUser& e) {
        // The reason is the detail's last field.
        const std::wstring& detail = e.GetDetail();
        // The marker " reason(" is 8 characters long, so substr(at + 8) starts right after it, and
        // the closing bracket is dropped: "... reason(bad data)" yields "bad data". The search
        // runs from the end because only the last field is wanted.
        const size_t at = detail.rfind(L" reason(");
        std::wstring reason = at == std::wstring::npos ? std::wstring(L"the entry cannot be read") : detail.substr(at + 8);
        if (at != std::wstring::npos && !reason.empty() && reason.back() == L')')
            reason.pop_back();
        std::wstring member = unzipper.GetFileName(entry);
        if (member.empty())
            member = L"number " + std::to_wstring(entry);
        throw env::CExceptionUser(e.GetProblem(),
                                  zip + L", member " + member + (innerName.empty() ? L"" : L" of " + innerName) +
                                      L": " + reason,
                                  kFindDatabaseUnit, __LINE__);
    }
}

} // namespace

// Reads the header table "dht" for the name, then looks for damage, and only a folder that passes
// both gets valid, databaseName and the header's lines. Every early return leaves valid false,
// with the refusal in description.
SDatabaseFolderView CheckDatabaseFolder(const file::CFolderName& folder, bool zipMode, const SZipResult* unpacked)
{
    SDatabaseFolderView view;
    view.description = std::wstring(L"Not a valid ") + (zipMode ? L"zip file" : L"folder");
    if (folder.IsEmpty() || !folder.Exists())
        return view;
    const vc::CRefPtr<CDatabase> database(new CDatabase(folder.AsString(), nullptr));
    CTable* dht = database->GetTable(L"dht");
    // The name becomes a folder of the VENC that the installation deletes
    // and replaces: a header without one, or with one that is no plain
    // folder name, makes no database root.
    std::wstring stored;
    // Columns count from 1, and index 0 means the header lacks the column; the same 0 is used when
    // the table itself is missing, so dht is not touched below.
    const int nameColumn = dht ? dht->ColumnIndex("database_name") : 0;
    const std::optional<std::wstring> name =
        nameColumn != 0 && dht->GetValue(stored, 1, nameColumn) == VR_Present ? PlainDatabaseName(stored)
                                                                               : std::nullopt;
    // A root without libraries installs nothing (the work page says so);
    // any other one must be whole.
    const file::CFileList libraries(folder.Combine(L"*.*"), false, nullptr, file::CFileList::Kind::Folders);
    if (libraries.GetCount() > 0)
        view.fault = FindDatabaseFault(folder);
    // A missing name outranks damage in the description, but a fault already found is kept, and
    // otherwise the header file itself becomes the fault. DatabaseFolderText then adds the file as
    // a second line.
    if (!name) {
        view.description = L"Not a valid DNC Database root";
        if (!view.fault)
            view.fault = SDatabaseFault{plat::text::FromUtf8(ResolvePathCase(plat::text::ToUtf8(folder.Combine(L"DHT")))),
                                        dht ? L"the database header names no database"
                                            : L"the file is missing or unreadable"};
        return view;
    }
    if (view.fault) {
        // The text starts with kDamagedDatabaseProblem, which DatabaseFolderText tests for so that
        // the file is not named twice.
        view.description = std::wstring(kDamagedDatabaseProblem) + L": " +
                           (unpacked ? DescribeSourceFile(*unpacked, view.fault->file) : view.fault->file) + L": " +
                           view.fault->reason;
        return view;
    }
    view.valid = true;
    view.databaseName = *name;
    view.description = *name + L"\r\n";
    // Column 1 is skipped and the values come from row 1; a value that is not present leaves its
    // line with the description alone.
    for (int column = 2; column <= dht->ColumnCount(); ++column) {
        std::wstring value;
        if (dht->GetValue(value, 1, column) != VR_Present)
            value.clear();
        view.description += dht->ColumnDescription(column) + L"   " + value + L"\r\n";
    }
    return view;
}

std::wstring DatabaseFolderText(const SDatabaseFolderView& view, const SZipResult* unpacked)
{
    // Searching with rfind from position 0 can match only at the start, which makes this a prefix
    // test for a description that already names the file.
    if (view.valid || !view.fault || view.description.rfind(kDamagedDatabaseProblem, 0) == 0)
        return view.description;
    return view.description + L"\r\n" +
           (unpacked ? DescribeSourceFile(*unpacked, view.fault->file) : view.fault->file) + L": " +
           view.fault->reason;
}

SUpdatesFolderView CheckUpdatesFolder(bool exists, const file::CFolderName& folder)
{
    SUpdatesFolderView view;
    view.firstLine = L"Not a valid folder";
    if (!exists || folder.IsEmpty())
        return view;
    view.updatesFolder = folder.AsString();
    view.firstLine = file::CVolumeInfo(folder.AsString()).GetDescription();
    file::CFileFinder updates(folder.Combine(L"*.rtp"), file::CFileFinder::FilesOnlyFlags(), false);
    view.valid = updates.Next();
    view.secondLine = view.valid ? L"This folder contains DNC update files"
                                 : L"This folder does not contain DNC update files ";
    return view;
}

std::wstring DescribeSourceFile(const SZipResult& unpacked, const std::wstring& path)
{
    if (!unpacked.unpacked)
        return path;
    const std::wstring& root = unpacked.unpacked->GetPath().AsString();
    if (path.compare(0, root.size(), root) != 0)
        return path;
    // The keys of innerZips have no leading separator, so this relies on the root ending in one:
    // root "/tmp/x/" and path "/tmp/x/DNC17/DHT" give the member "DNC17/DHT".
    const std::wstring member = path.substr(root.size());
    const auto inner = unpacked.innerZips.find(member);
    return unpacked.zip + L", member " + member +
           (inner != unpacked.innerZips.end() ? L" of " + inner->second : std::wstring(L" (in none of its zips)"));
}

SUpdatesFolderView DescribeUpdatesZip(const SZipResult& result)
{
    SUpdatesFolderView view;
    if (!result.ok) {
        view.firstLine = result.message;
        return view;
    }
    view.valid = true;
    view.updatesFolder = result.unpacked ? result.unpacked->GetPath().AsString() : std::wstring();
    view.firstLine = file::CVolumeInfo(file::CFileName(result.zip).GetFolderName().AsString()).GetDescription();
    view.secondLine = L"This zip file contains DNC update files";
    return view;
}

// ---------------------------------------------------------------------------

std::wstring CZipCheck::CheckZip(const file::CFileName& zip, const std::atomic<bool>& stop)
{
    std::wstring failure;
    try {
        bool known = false;
        {
            // The lock is held only for the look at the kept name, not during the evaluation, so
            // TakeResult never waits for a zip to be unpacked.
            const std::lock_guard<std::mutex> guard(m_lock);
            known = !m_lastZip.empty() && SameZipName(zip.AsString(), m_lastZip);
        }
        if (!known) {
            SZipResult result = m_evaluate(zip, stop);
            // A stopped evaluation returns an empty result, which must not replace the kept one,
            // so the flag is tested before anything is stored.
            if (stop)
                return std::wstring();
            result.zip = zip.AsString();
            const std::lock_guard<std::mutex> guard(m_lock);
            // Name and result change under one lock, so they always belong together. A refusal
            // returned by the evaluation is kept as well: checking the same zip again repeats the
            // message without reading the zip.
            m_lastZip = zip.AsString();
            m_result = std::move(result);
        }
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_result.ok ? std::wstring(L"OK") : m_result.message;
    } catch (const env::CExceptionBase& e) {
        // What failed, in which file and member, and why; never where in
        // the program.
        failure = e.GetDetail().empty() ? e.GetProblem() : e.GetProblem() + L" - " + e.GetDetail();
    } catch (const std::exception& e) {
        failure = env::CExceptionSTL(e, kFindDatabaseUnit, 120).GetProblem();
    }
    env::TakeContextTrail(env::ThreadContextTrail());
    const std::lock_guard<std::mutex> guard(m_lock);
    // A failed zip is looked at again on the next check, and never leaves
    // the result of another zip behind under its name.
    m_lastZip.clear();
    m_result = Refused(failure);
    m_result.zip = zip.AsString();
    return failure;
}

SZipResult CZipCheck::TakeResult() const
{
    // The copy shares the scratch folder through its shared_ptr, so the folder object lives on
    // while a holder keeps the result, even after another zip is checked.
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_result;
}

// ---------------------------------------------------------------------------

SZipResult CFindDatabaseZip::EvaluateZip(const file::CFileName& zip, const std::atomic<bool>& stop)
{
    // Works in two passes: the outer zip's ".zip" entries go to a scratch folder of this call,
    // then each of them is unpacked into the one folder the result keeps.
    if (!zip.Exists())
        return Refused(L"File not found");
    const file::CTemporaryFolder scratch(kTemporaryFolderKind, kScratchPrefix);
    {
        CUnzipper outer(zip.AsString(), std::nullopt, zip.AsString());
        for (uint64_t entry = 0; entry < outer.GetEntryCount(); ++entry) {
            if (stop)
                return SZipResult();
            if (file::CFileName(outer.GetFileName(entry)).HasExtension(L".zip"))
                ExtractEntry(outer, entry, scratch.GetPath(), zip.AsString());
        }
    }
    // Only zips at the outer zip's top level count.
    const file::CFileList innerZips(scratch.GetPath(), L"*.zip", false);
    if (innerZips.GetCount() == 0)
        return Refused(L"Zip should contain zip files");

    SZipResult result;
    result.zip = zip.AsString();
    // Each refusal below returns a fresh result, so this one is dropped together with its folder,
    // and partly unpacked data does not reach the page.
    result.unpacked = std::make_shared<file::CTemporaryFolder>(kTemporaryFolderKind, kScratchPrefix);
    const file::CFolderName& target = result.unpacked->GetPath();
    for (uint32_t n = 0; n < innerZips.GetCount(); ++n) {
        // The inner zip is known by its name in the outer one; its scratch
        // copy is gone by the time anyone reads the failure.
        const std::wstring innerName = file::CFileName(innerZips.GetPath(n)).GetNameAndExtension();
        CUnzipper inner(innerZips.GetPath(n), std::nullopt, zip.AsString() + L", member " + innerName);
        for (uint64_t entry = 0; entry < inner.GetEntryCount(); ++entry) {
            if (stop)
                return SZipResult();
            std::wstring name = inner.GetFileName(entry);
            const size_t separator = name.find_first_of(L"/\\");
            const std::wstring top = separator == std::wstring::npos ? std::wstring() : name.substr(0, separator);
            // A name with no separator, an empty top as in "/DHT", or a top that trimming would
            // change is refused; "DNC17/DHT" gives "DNC17". The comparison also covers a rejected
            // name, since an empty optional never equals a string.
            if (separator == std::wstring::npos || PlainDatabaseName(top) != top)
                return Refused(L"File data should be in database subfolder");
            if (!result.databaseFolder.empty() && result.databaseFolder != top)
                return Refused(L"Zip contains data for different VNC databases");
            result.databaseFolder = top;
            std::replace(name.begin(), name.end(), L'\\', L'/');
            const file::CFileName unpacked(target.Combine(name));
            // Folder entries are extracted each time and not recorded. A file is recorded with the
            // first inner zip that brings it, under a path with '/', which is the form
            // DescribeSourceFile looks up.
            if (name.back() == L'/' || !unpacked.Exists()) {
                ExtractEntry(inner, entry, target, zip.AsString(), innerName);
                if (name.back() != L'/')
                    result.innerZips.emplace(name, innerName);
                continue;
            }
            // The same path in another inner zip: it must hold the same data.
            const file::CTemporaryFolder second(kTemporaryFolderKind, kScratchPrefix);
            ExtractEntry(inner, entry, second.GetPath(), zip.AsString(), innerName);
            if (!FilesHaveSameBytes(unpacked, file::CFileName(second.GetPath().Combine(name))))
                return Refused(L"Zip contains duplicate filenames with different data");
        }
    }
    result.ok = true;
    return result;
}

SZipResult CFindUpdatesZip::EvaluateZip(const file::CFileName& zip, const std::atomic<bool>& stop)
{
    if (!zip.Exists())
        return Refused(L"File not found");
    SZipResult result;
    result.zip = zip.AsString();
    result.unpacked = std::make_shared<file::CTemporaryFolder>(kTemporaryFolderKind, kScratchPrefix);
    CUnzipper updates(zip.AsString(), std::nullopt, zip.AsString());
    bool found = false;
    for (uint64_t entry = 0; entry < updates.GetEntryCount(); ++entry) {
        if (stop)
            return SZipResult();
        // Entries are chosen by extension alone, whatever folder they lie in; a zip with none of
        // them is refused after the loop.
        if (file::CFileName(updates.GetFileName(entry)).HasExtension(L".rtp")) {
            ExtractEntry(updates, entry, result.unpacked->GetPath(), zip.AsString());
            found = true;
        }
    }
    if (!found)
        return Refused(L"Zip does not contain update files");
    result.ok = true;
    return result;
}

} // namespace vpf
