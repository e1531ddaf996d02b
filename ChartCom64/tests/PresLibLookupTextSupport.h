// Small DAI texts for the look-up tests: an LBID module of an edition and
// look-up modules of one entry each; and a monitor that keeps what is
// logged to destination 2.
#pragma once

#include <qvx/ProgressMonitor.h>

#include <cstdio>
#include <string>
#include <vector>

namespace s57test {

class CLookupLog : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

struct SLookupMonitor {
    qvx::CProgressMonitor monitor;
    CLookupLog log;
    SLookupMonitor() { monitor.SetDestination(2, &log); }
    ~SLookupMonitor() { monitor.RemoveDestination(2); }
    SLookupMonitor(const SLookupMonitor&) = delete;
    SLookupMonitor& operator=(const SLookupMonitor&) = delete;
};

inline std::string LookupField(const std::string& tag, const std::string& data)
{
    char length[8];
    std::snprintf(length, sizeof length, "%5zu", data.size());
    return tag + length + data + "\r\n";
}

inline std::string Lbid(const std::string& edition)
{
    return LookupField("0001", "    0\x1F") +
           LookupField("LBID", "LI00001NEWIHO\x1F" "0\x1F" + edition + "\x1F" "1997071811000019970431PR19961130x\x1F") +
           LookupField("****", "");
}

// One look-up module of display priority 5; conditions as
// "CATLIT1\x1FCOLOUR3\x1F".
inline std::string Lookup(const std::string& acronym, char geometry, const std::string& table,
                          const std::string& conditions, const std::string& instructions, bool withAttc = true)
{
    std::string m = LookupField("0001", "    1\x1F") +
                    LookupField("LUPT", "LU00001NIL" + acronym + geometry + "00005S" + table + "\x1F");
    if (withAttc)
        m += LookupField("ATTC", conditions.empty() ? std::string("\x1F") : conditions);
    m += LookupField("INST", instructions + "\x1F") + LookupField("DISC", "STANDARD\x1F") +
         LookupField("LUCM", "27010\x1F") + LookupField("****", "");
    return m;
}

} // namespace s57test
