/*
 * Appends each logged message to a list, which passing on reads without emptying it.
 */
#include "KeptLog.h"

#include <algorithm>

namespace s57 {

void CKeptLog::OnLog(CDestinationSet destinations, const std::wstring& text)
{
    m_messages.emplace_back(destinations, text);
}

void CKeptLog::PassOn(qvx::CLogger& logger) const
{
    PassOn(logger, 0, m_messages.size());
}

void CKeptLog::PassOn(qvx::CLogger& logger, size_t from, size_t to) const
{
    // With from at or past the end nothing is logged.
    for (size_t i = from; i < std::min(to, m_messages.size()); ++i)
        logger.Log(m_messages[i].first, m_messages[i].second);
}

} // namespace s57
