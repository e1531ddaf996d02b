// Printing on the system's printers: the toolkit's print dialog chooses the
// printer, the job is drawn into a PDF document (CreatePdfPrintDevice) and
// handed to the print spooler with "lp" (an argument vector, no shell). The
// default printer is the spooler's default destination ("lpstat -d").
#pragma once

#include <mfcx/SimplePrint.h>

class wxWindow;

namespace mfcx {

class CToolkitPrintSystem : public CPrintSystem {
public:
    bool HasPrinterDefaults() override;
    EDialog ShowPrintDialog(const std::wstring& title, std::unique_ptr<CPrintDevice>& device) override;
    std::unique_ptr<CPrintDevice> CreateDefaultDevice(const std::wstring& title) override;
    // The process's one system, installed.
    static void Install();
    // The spooler's default destination; empty when there is none.
    static std::string DefaultDestination();
};

} // namespace mfcx
