// What the CD prompt decides, apart from its window: the line naming the CD
// wanted, whether a folder holds it (the same CD, or the same Chart CD in a
// later issue), where each Chart CD was last found ("CD Locations" in the
// program's own settings, one value per CD name), and what the folder
// control's state reports do.
#pragma once

#include <ras/DiscIdentity.h>

#include <functional>
#include <optional>
#include <string>

namespace rasui {

// The identity of the ARCS CD in a folder; empty when the folder holds no
// valid ARCS CD.
using ArcsCdReader = std::function<std::optional<ras::CArcCdIdentity>(const std::wstring& folder)>;

// Reads the folder's CD record as the CD source does.
std::optional<ras::CArcCdIdentity> ReadArcsCdIdentity(const std::wstring& folder);

class CPromptForArcsCdRules {
public:
    // The settings section of the remembered Chart CD folders.
    static constexpr const wchar_t* kCdLocationsSection = L"CD Locations";

    explicit CPromptForArcsCdRules(ras::CArcCdIdentity requested, ArcsCdReader reader = ReadArcsCdIdentity);

    const ras::CArcCdIdentity& GetRequested() const { return m_requested; }
    bool IsUpdateRequest() const { return m_requested.IsUpdate(); }

    // "Please insert the ARCS Update CD WK03_18", or "Please insert the ARCS
    // Chart CD RC1 dated <date> or later" with the date in the user's short
    // form, in UTC.
    std::wstring GetInsertText() const;

    // Whether the folder holds the CD asked for: the same CD, or the same
    // Chart CD in the same or a later issue.
    bool HoldsRequestedCd(const std::wstring& folder) const;

    // For a Chart CD request: the folder remembered for that CD, when it
    // still holds it, becomes the accepted folder (true: the dialog ends at
    // once). An Update CD request reads nothing.
    bool AcceptRememberedFolder();

    // The folder control's state report. Kinds 0 and 1 show the text in the
    // second status line and empty the first; kind 1 then takes the text as
    // the typed folder and runs the CD check; kind 2 shows the text in the
    // first line; other kinds change nothing.
    struct SStatusEffect {
        std::optional<std::wstring> firstLine;   // control 26165
        std::optional<std::wstring> secondLine;  // control 26166
        bool endWithOk = false;
    };
    SStatusEffect OnFolderState(long kind, const std::wstring& text);

    // The CD check of the typed (or accepted) folder: true when it holds the
    // CD; a Chart CD's folder is then remembered.
    bool CheckCd();

    // The accepted folder when there is one, otherwise the typed folder.
    std::wstring GetFolder() const { return m_accepted.empty() ? m_typed : m_accepted; }
    void SetTypedFolder(const std::wstring& folder) { m_typed = folder; }

    // The remembered folder of a Chart CD, empty when none.
    static std::wstring ReadCdLocation(const std::wstring& cdName);
    static void WriteCdLocation(const std::wstring& cdName, const std::wstring& folder);

private:
    ras::CArcCdIdentity m_requested;
    ArcsCdReader m_reader;
    std::wstring m_typed;
    std::wstring m_accepted;
};

// Ejects the disc in the drive holding the folder; true when it was
// ejected. Nothing happens for a folder on a fixed or removable disk, a
// drive without an ejectable medium, or an empty folder name.
bool EjectFolderDrive(const std::wstring& folder);
// The same for the named folder remembered for the Update CD.
bool EjectRememberedDrive(int namedFolderIndex);

} // namespace rasui
