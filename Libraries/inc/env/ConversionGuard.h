// The conversion guard: wraps significant work so that failures of the
// platform libraries leave the unit as members of the exception family,
// carrying the unit's source file and the guard's line. The catch order is
// part of the contract: file, archive and other framework exceptions, COM
// errors, the family itself (rethrown unchanged), then standard exceptions.
// Translated processor faults and anything else pass through untouched.
//
// Either as a function:
//     return env::Guarded(kSourceFile, 120, [&] { return Work(); });
// or around a block:
//     try { Work(); } QV_CONVERT_EXCEPTIONS(kSourceFile, 120)
#pragma once

#include <env/Exception.h>

#include <plat/ComError.h>
#include <plat/MfcException.h>

#include <exception>
#include <utility>

#define QV_CONVERT_EXCEPTIONS(sourceFile, line)                                                  \
    catch (const ::plat::mfc::CFileException& qvGuardFile) {                                    \
        throw ::env::CExceptionMFC_File(&qvGuardFile, (sourceFile), (line));                    \
    } catch (const ::plat::mfc::CArchiveException& qvGuardArchive) {                            \
        throw ::env::CExceptionMFC_Archive(&qvGuardArchive, (sourceFile), (line));              \
    } catch (const ::plat::mfc::CException& qvGuardMfc) {                                       \
        throw ::env::CExceptionMFC(&qvGuardMfc, (sourceFile), (line));                          \
    } catch (const ::plat::com::CComError& qvGuardCom) {                                        \
        throw ::env::CExceptionCOM(qvGuardCom, (sourceFile), (line));                           \
    } catch (const ::env::CExceptionBase&) {                                                    \
        throw;                                                                                  \
    } catch (const ::std::exception& qvGuardStd) {                                              \
        throw ::env::CExceptionSTL(qvGuardStd, (sourceFile), (line));                           \
    }

namespace env {

// Runs work() inside a conversion guard and returns what it returns.
template <class Work>
decltype(auto) Guarded(const wchar_t* sourceFile, int line, Work&& work)
{
    try {
        return std::forward<Work>(work)();
    }
    QV_CONVERT_EXCEPTIONS(sourceFile, line)
}

} // namespace env
