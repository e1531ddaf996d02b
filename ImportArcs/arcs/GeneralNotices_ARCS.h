// The general notices to mariners of an ARCS chart series: an Update CD
// carries them as one text file per notice in "TEMP_NM/GENERAL/", named
// "yy_nnnnn.TXT" by the notice's year and number; the store keeps the
// series' notices in one file in its root folder ("admiralty.gnm",
// "australian.gnm", "newzealand.gnm"; ras/GeneralNoticesToMariners.h), which
// the SDK reads. This object ties one CD to one store: it names the series'
// file, tells whether the CD's notices are newer than the stored ones and
// replaces the file with them. A series without general notices (Japanese)
// has no file: it is never newer and nothing is copied.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <file/FileName.h>
#include <pvc/NoticesToMarinersNumber.h>

class CSource_ARCS;

class CGeneralNotices_ARCS {
public:
    // Reads one notice text file (ReadNoticeText unless a test injects
    // another): the notice number with its text.
    using CNoticeReader = std::function<std::pair<pvc::CNoticesToMarinersNumber, std::wstring>(
        const std::wstring& path, const pvc::CNoticesToMarinersNumber& number)>;

    // The source must outlive this object.
    CGeneralNotices_ARCS(const CSource_ARCS& source, const std::wstring& storeFolder, CNoticeReader reader = {});
    CGeneralNotices_ARCS(const CGeneralNotices_ARCS&) = delete;
    CGeneralNotices_ARCS& operator=(const CGeneralNotices_ARCS&) = delete;

    // The store folder and the series' file name (the store folder alone for
    // a series without general notices).
    std::wstring GetFileName() const;
    // True when the store's file should be replaced by the CD's notices: it
    // is missing or unreadable, holds no date, or came from a CD at least a
    // whole day older than this one. Never throws for file problems.
    bool IsNewer() const;
    // Reads every general notice of the CD, then replaces the series' file as
    // a whole with the CD's issue date and the notices. Throws the notice
    // files' and the store file's failures; the previous file is then as it
    // was.
    void Copy() const;

    // The notice number a general notice file's name gives ("17_00123.TXT"
    // is notice 123 of 2017, "98_00004.TXT" notice 4 of 1998: a two-digit
    // year below 50 is of this century).
    static pvc::CNoticesToMarinersNumber NoticeNumberOfFileName(const std::wstring& fileName);

private:
    const CSource_ARCS& m_source;
    file::CFolderName m_storeFolder;
    CNoticeReader m_reader;
};
