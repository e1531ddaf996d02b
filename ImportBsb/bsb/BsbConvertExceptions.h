// Runs a piece of BSB import work and turns the platform's and the
// standard library's exceptions into the env family under the caller's unit
// and line, so that the progress monitor can report them.
#pragma once

#include <env/Exception.h>

#include <plat/ComError.h>
#include <plat/MfcException.h>

#include <exception>
#include <utility>

namespace ras {

template <class FWork>
void RunBsbConverted(const wchar_t* unit, int line, FWork&& work)
{
    try {
        std::forward<FWork>(work)();
    } catch (const env::CExceptionBase&) {
        throw;
    } catch (const plat::mfc::CFileException& e) {
        throw env::CExceptionMFC_File(&e, unit, line);
    } catch (const plat::mfc::CArchiveException& e) {
        throw env::CExceptionMFC_Archive(&e, unit, line);
    } catch (const plat::mfc::CException& e) {
        throw env::CExceptionMFC(&e, unit, line);
    } catch (const plat::com::CComError& e) {
        throw env::CExceptionCOM(e, unit, line);
    } catch (const std::exception& e) {
        throw env::CExceptionSTL(e, unit, line);
    }
}

} // namespace ras
