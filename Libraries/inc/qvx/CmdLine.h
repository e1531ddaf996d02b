// The command line of a program, split into tokens, from which single-letter
// options ("-r value", "/r:value", "-rvalue", case-insensitive) are taken
// with their values. The importers read their launch options through it, and
// client programs start them with options in exactly these forms.
#pragma once

#include <string>
#include <vector>

namespace qvx {

class CCmdLine {
public:
    // The process's own arguments: the program path and one token for each
    // argument, as the program was started (no splitting needed).
    CCmdLine();
    // Splits a command-line text: blanks and tabs separate tokens, double
    // quotes group blanks into a token and are removed. The first token is
    // the program path.
    explicit CCmdLine(const std::wstring& text);
    // Tokens as they are, the first the program path.
    explicit CCmdLine(std::vector<std::wstring> tokens);
    virtual ~CCmdLine();

    // Finds the option, sets value to its value and removes the option's
    // tokens. When absent: false, value unchanged.
    bool GetOption(std::wstring& value, wchar_t letter);
    // As GetOption; value changes only when the option was found.
    bool GetString(std::wstring& value, wchar_t letter);
    // The option's value as a number: commas dropped, decimal or 0x
    // hexadecimal, never octal. Absent: false, value unchanged; present but
    // not wholly a number: false and 0.
    bool GetNumber(int& value, wchar_t letter);
    // The option's value as a finite floating-point number, by the same
    // rules (commas dropped, so 1,5 reads as 15). Absent: false, value
    // unchanged; present but not wholly a finite number: false and 0.
    bool GetDouble(double& value, wchar_t letter);

    // Shared with the launch options' unsigned value: the same text rules.
    // Returns false and 0 for anything that is not wholly a number in range.
    static bool ParseNumber(const std::wstring& text, long long minimum, long long maximum, long long& number);

    const std::wstring& GetProgramPath() const { return m_programPath; }
    // The tokens not yet consumed, in order.
    const std::vector<std::wstring>& GetTokens() const { return m_tokens; }

private:
    void TakeProgramPath();

    std::vector<std::wstring> m_tokens;
    std::wstring m_programPath;
};

} // namespace qvx
