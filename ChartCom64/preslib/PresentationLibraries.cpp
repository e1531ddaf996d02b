/*
 * Builds the one or two presentation libraries a type needs. AML types 10 and 11 first get a base
 * library of type 7 or 8, then a second of their own type if the base did not refuse a named file
 * or the embedded AML text can be had. Otherwise the base stands alone.
 */
#include "preslib/PresentationLibraries.h"

#include "preslib/PresLibTexts.h"

#include <env/Exception.h>
#include <file/FileName.h>
#include <qvx/ProgressMonitor.h>

namespace s57 {

namespace {

constexpr int32_t kAmlBaseOf10 = 7;
constexpr int32_t kAmlBaseOf11 = 8;
constexpr int kStepsPerLibrary = 5;

bool IsAmlType(int32_t type)
{
    return type == 10 || type == 11;
}

} // namespace

CPresentationLibraries::CPresentationLibraries(int32_t type, qvx::CProgressMonitor& monitor, int32_t cacheSlot,
                                               const std::wstring& libraryFile)
{
    if (!IsAmlType(type)) {
        m_base = std::make_shared<CPresentationLibrary>(type, monitor, cacheSlot, libraryFile);
        return;
    }
    m_base = std::make_shared<CPresentationLibrary>(type == 10 ? kAmlBaseOf10 : kAmlBaseOf11, monitor, cacheSlot,
                                                    libraryFile);
    // A library file the base refused is not imported for the second
    // either: the pair draws as without one.
    const bool fileUsed = !file::CFileName(libraryFile).GetTitle().empty() && !m_base->IsLibraryFileRefused();
    // The accessor is called only for its exception: for type 10 without a file, the base has type
    // 7, the problem is logged and m_second stays unset.
    if (!fileUsed) {
        try {
            (void)GetPresLibText_AML200();
        } catch (const env::CExceptionUser& e) {
            // Not carried: the AML cells draw with the base library.
            monitor.Log(2, e.GetProblem());
            return;
        }
    }
    m_second = std::make_shared<CPresentationLibrary>(type, monitor, cacheSlot, fileUsed ? libraryFile : L"");
}

// Goes by the type alone: 11 gives 2 * 5 = 10, 7 gives 5.
int CPresentationLibraries::GetProgressSteps(int32_t type)
{
    return IsAmlType(type) ? 2 * kStepsPerLibrary : kStepsPerLibrary;
}

const CSymbology* LookUpPortrayal(const CPresentationLibrary& library, const CFeature& feature, bool variant)
{
    return library.FindSymbology(feature, variant);
}

} // namespace s57
