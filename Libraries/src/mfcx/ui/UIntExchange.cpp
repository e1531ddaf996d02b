/*
 * Moves unsigned 32-bit numbers between a variable and a text control and checks their range. A
 * refusal shows a message box, then puts the focus in the field with its text selected, and
 * returns false so that the caller can stop. Parsing goes first, and the range check takes the
 * number it stored.
 */
#include <mfcx/UIntExchange.h>

#include <env/ContextScope.h>
#include <mfcx/MessageBox.h>

#include <wx/textctrl.h>

#include <cwctype>

namespace mfcx {

namespace {

constexpr const wchar_t* kExchangeUnit = L"mfcx_DataExchange";
constexpr int kParseLine = 40;
constexpr int kRangeLine = 41;

void Refuse(wxTextCtrl* edit, const std::wstring& message)
{
    ShowMessageBox(message, kMbOk | kMbIconWarning);
    if (edit) {
        edit->SetFocus();
        edit->SelectAll();
    }
}

// The text as an unsigned decimal (blanks around it allowed); false for
// anything else, a sign or a value beyond 32 bits.
bool ParseUInt(const std::wstring& text, uint32_t& value)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    if (begin == end)
        return false;
    uint64_t number = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        number = number * 10 + uint64_t(text[i] - L'0');
        // Checked after each digit, so the 64-bit sum cannot wrap however long the text:
        // 4294967295 passes, 4294967296 is refused.
        if (number > 0xFFFFFFFFull)
            return false;
    }
    value = uint32_t(number);
    return true;
}

} // namespace

std::wstring UIntParseMessage()
{
    return env::TranslateText(L"Please enter a positive integer.", kExchangeUnit, kParseLine);
}

std::wstring UIntRangeMessage(uint32_t minimum, uint32_t maximum)
{
    std::wstring text = env::TranslateText(L"Please enter an integer between %1 and %2.", kExchangeUnit, kRangeLine);
    // Each mark is looked up on its own, so a translation may swap or omit them.
    for (const auto& [mark, number] : {std::pair{L"%1", minimum}, std::pair{L"%2", maximum}})
        if (const size_t at = text.find(mark); at != std::wstring::npos)
            text.replace(at, 2, std::to_wstring(number));
    return text;
}

bool DDX_TextUInt(wxTextCtrl* edit, uint32_t& value, bool save)
{
    if (!edit)
        return true;
    if (!save) {
        // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look
        // like typing.
        edit->ChangeValue(std::to_wstring(value));
        return true;
    }
    // Parsed into a local so that refused input leaves value as it was.
    uint32_t read = 0;
    if (!ParseUInt(edit->GetValue().ToStdWstring(), read)) {
        Refuse(edit, UIntParseMessage());
        return false;
    }
    value = read;
    return true;
}

bool DDV_MinMaxUInt(wxTextCtrl* edit, uint32_t value, uint32_t minimum, uint32_t maximum)
{
    if (value >= minimum && value <= maximum)
        return true;
    Refuse(edit, UIntRangeMessage(minimum, maximum));
    return false;
}

} // namespace mfcx
