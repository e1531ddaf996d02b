/*
 * Loads and saves a set of numbered general notices with their common date, and names the notices
 * file for a native chart format. Serialize defines the layout for both directions: date, count,
 * then number and text of each notice. The constructor runs it over a file, Save over a memory
 * stream.
 */
#include <ras/GeneralNoticesToMariners.h>

#include <plat/Archive.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <ras/NoticeToMariners.h>

#include "FileLayerErrors.h"

namespace ras {

std::wstring GeneralNoticesFileName(CNativeFormat kind)
{
    switch (kind.Value()) {
    case CNativeFormat::ARCS: return L"admiralty.gnm";
    case CNativeFormat::Seafarer: return L"australian.gnm";
    case CNativeFormat::NZMariner: return L"newzealand.gnm";
    default: return {};
    }
}

CGeneralNoticesToMariners::CGeneralNoticesToMariners(const std::wstring& path)
{
    plat::fs::CFile file;
    OpenForReading(file, path);
    plat::mfc::CFileArchiveStream stream(file);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load, 4096);
    Serialize(ar);
    ar.Close();
}

void CGeneralNoticesToMariners::Serialize(plat::mfc::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_date.Value() << static_cast<uint32_t>(m_notices.size());
        for (const auto& [number, text] : m_notices)
            WriteNotice(ar, number, text);
        return;
    }
    double date = 0.0;
    uint32_t count = 0;
    ar >> date >> count;
    m_date = pvc::CDateTime(date);
    // Loading replaces the notices held before; it does not merge with them.
    m_notices.clear();
    for (uint32_t i = 0; i < count; ++i) {
        pvc::CNoticesToMarinersNumber number;
        std::wstring text;
        ReadNotice(ar, number, text);
        m_notices.emplace(number, std::move(text));
    }
}

void CGeneralNoticesToMariners::Save(const std::wstring& path)
{
    plat::mfc::CMemoryArchiveStream stream;
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store, 4096);
    Serialize(ar);
    // Closing flushes the archive's buffer into the stream, so it must come before the bytes are
    // taken. The file is touched only after the whole content has been built.
    ar.Close();
    plat::fs::ReplaceFileContent(plat::text::ToUtf8(path), stream.Bytes().data(), stream.Bytes().size());
}

} // namespace ras
