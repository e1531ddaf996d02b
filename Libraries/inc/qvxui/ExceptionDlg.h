// The error dialog of the importers: what it offers the program to plug in.
// The window itself belongs to the dialog framework; the support action is
// what "Copy / Send to Support" runs with the error's text.
#pragma once

#include <mfcx/SupportAction.h>

namespace qvxui {

class CExceptionDlg {
public:
    using CSupportAction = mfcx::CSupportAction;
};

} // namespace qvxui
