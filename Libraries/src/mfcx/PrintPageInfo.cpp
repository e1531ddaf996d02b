#include <mfcx/PrintPageInfo.h>

namespace mfcx {

void CPrintPageInfo::CEntry::Serialize(const std::shared_ptr<qvx::CProfileMapOrPrivate::CMapOfSections>& sections,
                                       bool storing)
{
    qvx::CProfileMapOrPrivate profile(sections, name);
    profile.SelectEntry(L"Page");
    if (storing) {
        profile << int(left) << int(right) << int(top) << int(bottom) << landscape << metric;
        profile.Flush();
        return;
    }
    const int l = profile.ReadInt(-1), r = profile.ReadInt(-1), t = profile.ReadInt(-1), b = profile.ReadInt(-1);
    const int wide = profile.ReadInt(-1), inMetric = profile.ReadInt(-1);
    if (l < 0 || r < 0 || t < 0 || b < 0 || wide < 0) {
        *this = CEntry{name};
        return;
    }
    left = l;
    right = r;
    top = t;
    bottom = b;
    landscape = wide != 0;
    metric = inMetric != 0;
}

} // namespace mfcx
