#include <mfcx/CheckBoolExchange.h>

namespace mfcx {

wxCheckBoxState CheckStateOf(bool value)
{
    return value ? wxCHK_CHECKED : wxCHK_UNCHECKED;
}

void TakeCheckState(wxCheckBoxState state, bool& value)
{
    if (state == wxCHK_CHECKED)
        value = true;
    else if (state == wxCHK_UNCHECKED)
        value = false;
}

bool CCheckBoolValidator::TransferToWindow()
{
    auto* box = dynamic_cast<wxCheckBox*>(GetWindow());
    if (!box || !m_value)
        return false;
    if (box->Is3State())
        box->Set3StateValue(CheckStateOf(*m_value));
    else
        box->SetValue(*m_value);
    return true;
}

bool CCheckBoolValidator::TransferFromWindow()
{
    auto* box = dynamic_cast<wxCheckBox*>(GetWindow());
    if (!box || !m_value)
        return false;
    TakeCheckState(box->Is3State() ? box->Get3StateValue() : CheckStateOf(box->GetValue()), *m_value);
    return true;
}

void DDX_CheckBool(wxCheckBox* box, bool& value)
{
    if (box)
        box->SetValidator(CCheckBoolValidator(&value));
}

} // namespace mfcx
