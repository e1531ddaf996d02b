// The install wizard without its windows: what a chosen folder or zip file
// holds (the Begin page's descriptions, run on the path controls' check
// threads), the Begin page's choice as the controls report on it, the
// install options as the user's settings keep them, and the Install page's
// run: the SENC's lock and run log, the cell map of the chosen source and
// the exchange-set import on worker threads, whose completion arrives on
// this thread's loop.
#pragma once

#include "senc/ImportExchangeSet.h"
#include "senc/SencLog.h"

#include <file/FileName.h>
#include <s57/store/SencFolderName.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace qvx {
class CProgressMonitor;
}

namespace s57ui {

// "<producer> <kind>", after "Multiple Exchange Sets from " for several
// sets, with " (Commercial)" for a protected set.
std::wstring DescribeExchangeSetChoice(const std::wstring& producer, const std::wstring& kind, bool multiple,
                                       bool commercial);
// A folder that is an exchange set, or holds two or more below it; a zip
// file holding one. Empty: none found (or stop was set before a search).
// They read only their arguments.
std::wstring DescribeFolder(const file::CFolderName& folder, const std::atomic<bool>& stop);
std::wstring DescribeZip(const file::CFileName& file, const std::atomic<bool>& stop);

// The Begin page's choice: the latest report of each path control and the
// radio choice between them.
class CBeginChoice {
public:
    // The controls' reports (their state messages' kinds).
    enum EReport { kNote = 0, kScanStarted = 1, kScanPath = 2, kScanResult = 3 };

    struct SPathState {
        bool usable = false;
        bool commercial = false;
        bool multiple = false;
        std::wstring volumeLine;
        std::wstring descriptionLine;
    };

    // A report of the folder control (zip false) or the zip control; text
    // null where the control sends none. An empty field shows no lines (not
    // the note "File not found." nor a scan's "Not a Zip Archive ..."): the
    // instruction line asks for a path.
    void OnReport(bool zip, int kind, const std::wstring* text, bool fieldEmpty = false);
    void SetZipChosen(bool zip) { m_zipChosen = zip; }
    bool IsZipChosen() const { return m_zipChosen; }
    const SPathState& Folder() const { return m_folder; }
    const SPathState& Zip() const { return m_zip; }

    // Whether Next is offered, and the instruction line (the sheet's line
    // for the page when the chosen path is usable).
    bool NextEnabled() const { return m_zipChosen ? m_zip.usable : m_folder.usable; }
    std::wstring Instruction(const std::wstring& sheetInstruction) const;
    // The source kind Next hands the sheet: 0 one set, 1 several, 2 a zip,
    // 3 nothing usable.
    int SourceKind() const;

private:
    SPathState m_folder;
    SPathState m_zip;
    bool m_zipChosen = false;
};

// "Pause on error" (default off) and "Eject CD after use" (default on) of
// the private section "Install settings"; reading writes an absent value
// back with its default.
struct SInstallSettings {
    bool pauseOnError = false;
    bool ejectAfterUse = true;
    static SInstallSettings Read();
    void Write() const;
};

// The Install page's run.
class CExchangeSetInstall {
public:
    explicit CExchangeSetInstall(qvx::CProgressMonitor& monitor) : m_monitor(monitor) {}
    ~CExchangeSetInstall();

    // Takes the lock, opens the run log, checks the SENC, builds the cell
    // map of the source (kind 0 one set, 1 several below a folder, 2 a zip)
    // and starts the import. finished(result) follows on this thread's loop
    // (0 stopped, 1 all installed, 2 some failed); a failure before the
    // import starts goes to the monitor (nothing follows it) and finished(0)
    // is called at once.
    void Start(const file::CFolderName& sencFolder, int sourceKind, const std::filesystem::path& source,
               bool pauseOnError, std::function<void(int result)> finished);
    // After the completion, whatever its result: the bars are brought to
    // their end; with eject the source's optical disc is ejected (any other drive is
    // left alone); the lock is released, touching the marker, then the log.
    void Finish(int result, bool eject, const std::filesystem::path& source);

    bool IsRunning() const { return m_running; }
    const s57::CImportExchangeSet* GetImport() const { return m_import.get(); }
    // For tests: at most this many cells at once (0: the import's own).
    void SetMaxRunners(unsigned count) { m_maxRunners = count; }
    // Whether the last Finish ejected a disc.
    bool Ejected() const { return m_ejected; }

private:
    qvx::CProgressMonitor& m_monitor;
    std::shared_ptr<s57::CImportExchangeSet> m_import;
    std::shared_ptr<s57::CSencLockFile> m_lock;
    std::shared_ptr<CSencLog> m_log;
    bool m_running = false;
    bool m_ejected = false;
    unsigned m_maxRunners = 0;
};

} // namespace s57ui
