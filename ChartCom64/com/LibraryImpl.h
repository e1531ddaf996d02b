// The library core: one per process, made by ILibrary.Construct and owned
// by the Library object that made it. While it lives the application
// object holds the process-wide position formatter database: the first
// core that finds none builds it (latitude/longitude formats, universal and
// national grids, the built-in datums; UTM selected, degrees to six
// decimals, both grids off), and the core gives it up when it is destroyed,
// so a Library object released without a core never takes the database
// from the one that has it.
#pragma once

#include <cstdint>
#include <memory>

namespace dag { class CLatLonFormatterDB; }

namespace chartcom {

// What the members that need the core or its database report without them.
inline constexpr const wchar_t* kLibraryNotInitialized = L"YARV Library not initialized (have you called Construct?)";

class CLibraryImpl {
public:
    // Throws env::CExceptionUser when a core exists already.
    CLibraryImpl();
    ~CLibraryImpl();
    CLibraryImpl(const CLibraryImpl&) = delete;
    CLibraryImpl& operator=(const CLibraryImpl&) = delete;

    // Cores alive in the process (0 or 1).
    static int32_t Count();
};

// A new position formatter database with the settings a core starts with.
std::shared_ptr<dag::CLatLonFormatterDB> MakeFormatterDatabase();

} // namespace chartcom
