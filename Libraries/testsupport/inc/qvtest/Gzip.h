// The whole of a gzip-compressed fixture file, as the fixtures of the
// shoreline and area tests are kept.
#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace qvtest {

inline std::string ReadGzipFile(const std::string& path)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f)
        throw std::runtime_error("cannot open " + path);
    std::string out;
    char buffer[1 << 16];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    gzclose(f);
    return out;
}

} // namespace qvtest
