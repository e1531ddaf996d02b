/*
 * Passes a message to numbered destinations and finally to the OnLog hook. Numbers are looked up
 * in a map shared by all loggers and in the logger's own map. Both hold plain pointers that this
 * code does not delete, so a destination must be removed before it is destroyed.
 */
#include <qvx/Logger.h>
#include <plat/KeptObjects.h>

#include <vector>

namespace qvx {

namespace {

constexpr int kLastDestinationNumber = 2;

std::map<int, CLogger::CDestination*>& GlobalDestinations()
{
    // Never destroyed: loggers may still run during static destruction.
    static auto* destinations = plat::module::KeepForRun(new std::map<int, CLogger::CDestination*>);
    return *destinations;
}

// An unregistered number and a registered null pointer both give nullptr, which Log skips.
CLogger::CDestination* Find(const std::map<int, CLogger::CDestination*>& map, int number)
{
    const auto found = map.find(number);
    return found == map.end() ? nullptr : found->second;
}

} // namespace

void CLogger::OnLog(CDestinationSet, const std::wstring&)
{
}

void CLogger::SetGlobalDestination(int number, CDestination* destination)
{
    GlobalDestinations()[number] = destination;
}

void CLogger::RemoveGlobalDestination(int number)
{
    GlobalDestinations().erase(number);
}

size_t CLogger::GlobalDestinationCount()
{
    return GlobalDestinations().size();
}

void CLogger::SetDestination(int number, CDestination* destination)
{
    m_destinations[number] = destination;
}

void CLogger::RemoveDestination(int number)
{
    m_destinations.erase(number);
}

void CLogger::Log(CDestinationSet destinations, const std::wstring& text)
{
    // In this mode registered destinations are ignored and only OnLog gets the text.
    if (m_noDestinations) {
        OnLog(destinations, text);
        return;
    }
    // A destination registered under several numbers, or in both maps, gets the message once.
    std::vector<CDestination*> written;
    auto writeOnce = [&](CDestination* destination) {
        if (!destination)
            return;
        for (CDestination* done : written)
            if (done == destination)
                return;
        {
            // Released also when Write throws; a lock left held would block
            // every later message to this destination from other threads.
            std::lock_guard<std::recursive_mutex> guard(destination->GetLock());
            // If this throws, the remaining destinations and OnLog do not get the message.
            destination->Write(text);
        }
        written.push_back(destination);
    };
    // Destinations are served in number order from 0 to 2, for each number the global one before
    // the logger's own.
    for (int number = 0; number <= kLastDestinationNumber; ++number) {
        if (!destinations.Has(number))
            continue;
        writeOnce(Find(GlobalDestinations(), number));
        writeOnce(Find(m_destinations, number));
    }
    OnLog(destinations, text);
}

void CLogger::Log(int number, const std::wstring& text)
{
    Log(CDestinationSet(number), text);
}

} // namespace qvx
