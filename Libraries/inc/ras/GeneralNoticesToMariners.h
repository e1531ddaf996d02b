// The general notices to mariners of one chart service (ARCS, Seafarer,
// NZMariner) as a store keeps them in its root folder: a date and the
// notices, each a text under its number. The ARCS importer writes the file;
// the SDK reads it when it opens the store.
//
// File: an archive of the date (8 bytes), an unsigned 32-bit count and that
// many notice elements (NoticeToMariners.h). A repeated number keeps the
// first text.
#pragma once

#include <map>
#include <string>

#include <pvc/DateTime.h>
#include <pvc/NoticesToMarinersNumber.h>
#include <ras/NativeFormat.h>

namespace plat::mfc {
class CArchive;
}

namespace ras {

// The file of a chart service's general notices in the store's root folder
// ("admiralty.gnm", "australian.gnm", "newzealand.gnm"); empty for a chart
// source kind without general notices.
std::wstring GeneralNoticesFileName(CNativeFormat kind);

class CGeneralNoticesToMariners {
public:
    CGeneralNoticesToMariners() = default;
    // Reads the file (deny-write); throws the file or archive exception.
    explicit CGeneralNoticesToMariners(const std::wstring& path);

    void Serialize(plat::mfc::CArchive& ar);
    // Writes the file as a whole (replaced atomically).
    void Save(const std::wstring& path);

    pvc::CDateTime m_date;
    std::map<pvc::CNoticesToMarinersNumber, std::wstring> m_notices;
};

} // namespace ras
