// Helpers shared by the S-57 tests: whole-file reads and the bytes a record
// or a base cell writes.
#pragma once

#include <s57/records/BaseFile.h>
#include <s57/records/ByteSink.h>

#include <qvtest/s57/RecordingLogger.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

} // namespace s57test
