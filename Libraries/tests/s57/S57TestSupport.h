// Helpers shared by the S-57 tests: whole-file reads, the bytes a record or
// a base cell writes, and fields built from attribute lists.
#pragma once

#include <s57/BaseFile.h>
#include <s57/ByteSink.h>

#include "RecordingLogger.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace s57test {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> WriteBase(s57::CBaseFile& base, int mode)
{
    CRecordingLogger log;
    s57::CMemorySink sink;
    base.Write(sink, mode, log);
    return sink.GetBytes();
}

inline std::vector<uint8_t> Written(s57::CFileRecord& record)
{
    s57::CMemorySink sink;
    record.Write(sink);
    return sink.GetBytes();
}

inline std::unique_ptr<s57::CFileField> Attv(const s57::AttributeList& pairs)
{
    auto f = std::make_unique<s57::CBaseFile::CATTV>();
    f->SetAttributes(pairs);
    return f;
}

template <class... F>
std::vector<std::unique_ptr<s57::CFileField>> Fields(F... fields)
{
    std::vector<std::unique_ptr<s57::CFileField>> v;
    (v.push_back(std::move(fields)), ...);
    return v;
}

} // namespace s57test
