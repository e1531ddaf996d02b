// The data exchange of a check box with a boolean: loading the dialog sets
// the box checked or unchecked, saving takes checked as true and unchecked
// as false, and an undetermined (third) state leaves the value unchanged.
// The box is a three-state wxCheckBox; the exchange runs through its
// validator (TransferDataToWindow and TransferDataFromWindow).
#pragma once

#include <wx/checkbox.h>
#include <wx/validate.h>

namespace mfcx {

// The exchange itself: saving reads the state into the value, loading gives
// the state for the value.
wxCheckBoxState CheckStateOf(bool value);
void TakeCheckState(wxCheckBoxState state, bool& value);

class CCheckBoolValidator : public wxValidator {
public:
    explicit CCheckBoolValidator(bool* value) : m_value(value) {}
    wxObject* Clone() const override { return new CCheckBoolValidator(m_value); }
    bool TransferToWindow() override;
    bool TransferFromWindow() override;
    bool Validate(wxWindow*) override { return true; }

private:
    bool* m_value;
};

// Binds the box to the value.
void DDX_CheckBool(wxCheckBox* box, bool& value);

} // namespace mfcx
