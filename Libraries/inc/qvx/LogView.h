// A log shown on screen: the interface a progress page implements, and the
// logger destination that hands every message to it.
#pragma once

#include <qvx/Logger.h>

#include <string>

namespace qvx {

class CLogView {
public:
    virtual void AddLogLine(const std::wstring& text) = 0;

protected:
    ~CLogView() = default;
};

// A destination writing to a view; the view must outlive the destination.
class CLogViewDestination : public CLogger::CDestination {
public:
    explicit CLogViewDestination(CLogView& view) : m_view(view) {}
    void Write(const std::wstring& text) override { m_view.AddLogLine(text); }

private:
    CLogView& m_view;
};

} // namespace qvx
