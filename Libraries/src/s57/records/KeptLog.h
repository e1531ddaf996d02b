// A logger that keeps what is logged to it, to pass it on later on another
// thread's logger: work done ahead, on workers, logs where one thread doing
// it in order would.
#pragma once

#include <qvx/Logger.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace s57 {

// Keeps the messages logged to it, written nowhere, to pass them on later.
class CKeptLog : public qvx::CLogger {
public:
    CKeptLog() : CLogger(SNoDestinations{}) {}
    void OnLog(CDestinationSet destinations, const std::wstring& text) override;
    // Logs every kept message to the logger, in order.
    void PassOn(qvx::CLogger& logger) const;
    // Those from the first given up to the other (not past the last).
    void PassOn(qvx::CLogger& logger, size_t from, size_t to) const;
    void Clear() { m_messages.clear(); }
    const std::vector<std::pair<CDestinationSet, std::wstring>>& Messages() const { return m_messages; }

private:
    std::vector<std::pair<CDestinationSet, std::wstring>> m_messages;
};

} // namespace s57
