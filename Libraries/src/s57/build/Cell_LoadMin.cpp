/*
 * Finds out which product and usage a cell file declares without loading the cell. The descriptive
 * record at the start is checked and decoded first, because its field descriptions are needed to
 * read the general information record behind it. A descriptive record that can't be read throws.
 */
#include <s57/model/Cell.h>

#include <s57/records/DataSetGeneralInformationRecord.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileMapping.h>

namespace s57 {

void CCell::LoadMin(SProductAndUsage& productAndUsage, const std::wstring& path)
{
    env::CContextScope scope(L"Loading: " + path, L"", L"Cell_LoadMin", 25);
    // The whole file is mapped: a DDR and first record longer than the
    // first 4096 bytes are read in full, never past the mapping.
    file::CFileMapping mapping(path, false, 0, false);
    const auto* data = static_cast<const uint8_t*>(mapping.GetView());
    const size_t size = static_cast<size_t>(mapping.GetSize());
    if (!iso8211::CRecord::IsDDR(data, size))
        throw env::CExceptionUser(L"Unable to read the Data Descriptive Record.", L"iso8211::CRecord::IsDDR failed",
                                  L"Cell_LoadMin", 31);
    iso8211::CDataDescriptiveRecord ddr(data, size);
    if (!ddr.CreateDataDescriptions())
        throw env::CExceptionUser(L"Unable to read the Data Descriptive Record.", L"CreateDataDescriptions() failed",
                                  L"Cell_LoadMin", 35);
    uint32_t ddrLength = 0;
    ddr.GetRecordLength(ddrLength);
    uint8_t product = 0, usage = 0;
    // The next record starts where the descriptive record ends. A file with nothing behind it
    // reports product 0 and usage 0.
    if (ddrLength < size) {
        const CDataSetGeneralInformationRecord dsgi(data + ddrLength, size - ddrLength, ddr);
        uint8_t prsp = 0;
        if (dsgi.GetProductSpecification(prsp) == iso8211::kStatusValid) {
            product = prsp;
            std::wstring psdn;
            // The generic AML number is refined through the PSDN text; if that can't be read, the
            // generic number stays.
            if (prsp == PD_AMLV3_GEN && dsgi.GetSubfieldText(psdn, "DSID", 0, "PSDN", 0) == iso8211::kStatusValid)
                product = AmlProductFromPsdn(psdn);
        }
        dsgi.GetIntendedUsage(usage);
    }
    // Assigned last, so an exception leaves the caller's value untouched.
    productAndUsage = SProductAndUsage(product, usage);
}

} // namespace s57
