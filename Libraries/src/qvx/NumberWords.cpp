/*
 * Turns numbers into English words and text into Morse code, and looks up a larger prime for a
 * given number. NumberToWords reduces its value to an integer and builds the words from the
 * hundreds down through WordsBelowThousand and WordsBelowHundred. TextToMorse and HasMorseCode
 * both rest on MorseCodeOf. NextPrime searches a table that is sieved once, on first use.
 */
#include <qvx/NumberWords.h>

#include <plat/Text.h>

#include <array>
#include <cmath>
#include <cwchar>
#include <vector>

namespace {

// Index 0 to 19 is the number itself; the tens follow from index 20, so a tens digit d is found at
// d + 18.
const wchar_t* const kWords[28] = {
    L"zero", L"one", L"two", L"three", L"four", L"five", L"six", L"seven", L"eight", L"nine",
    L"ten", L"eleven", L"twelve", L"thirteen", L"fourteen", L"fifteen", L"sixteen", L"seventeen",
    L"eighteen", L"nineteen", L"twenty", L"thirty", L"forty", L"fifty", L"sixty", L"seventy",
    L"eighty", L"ninety"};

struct MorseEntry {
    wchar_t c;
    const wchar_t* code;
};

const MorseEntry kMorse[39] = {
    {L'A', L".-"},    {L'B', L"-..."},  {L'C', L"-.-."},  {L'D', L"-.."},   {L'E', L"."},
    {L'F', L"..-."},  {L'G', L"--."},   {L'H', L"...."},  {L'I', L".."},    {L'J', L".---"},
    {L'K', L"-.-"},   {L'L', L".-.."},  {L'M', L"--"},    {L'N', L"-."},    {L'O', L"---"},
    {L'P', L".--."},  {L'Q', L"--.-"},  {L'R', L".-."},   {L'S', L"..."},   {L'T', L"-"},
    {L'U', L"..-"},   {L'V', L"...-"},  {L'W', L".--"},   {L'X', L"-..-"},  {L'Y', L"-.--"},
    {L'Z', L"--.."},  {L'0', L"-----"}, {L'1', L".----"}, {L'2', L"..---"}, {L'3', L"...--"},
    {L'4', L"....-"}, {L'5', L"....."}, {L'6', L"-...."}, {L'7', L"--..."}, {L'8', L"---.."},
    {L'9', L"----."}, {L'.', L".-.-.-"}, {L',', L"--..--"}, {L'?', L"..--.."}};

// 1 followed by every prime below 200,000: 17,985 entries.
const std::vector<uint32_t>& PrimeTable()
{
    static const std::vector<uint32_t> table = [] {
        constexpr uint32_t kLimit = 200000;
        std::vector<bool> composite(kLimit, false);
        std::vector<uint32_t> t{1};
        for (uint32_t i = 2; i < kLimit; ++i) {
            if (composite[i])
                continue;
            t.push_back(i);
            // Smaller multiples were struck by smaller primes. The square needs 64 bits: 65537
            // squared would wrap to 131073 in 32 bits, which is below the limit and would be
            // struck wrongly.
            for (uint64_t j = static_cast<uint64_t>(i) * i; j < kLimit; j += i)
                composite[static_cast<size_t>(j)] = true;
        }
        return t;
    }();
    return table;
}

} // namespace

std::wstring WordsBelowHundred(uint16_t n)
{
    if (n <= 19)
        return kWords[n];
    // 42 takes entry 4 + 18 = 22, "forty", and then entry 2, giving "forty two".
    std::wstring text = kWords[n / 10 + 18];
    text += L" ";
    if (n % 10 != 0)
        text += kWords[n % 10];
    return text;
}

// n must be below 1000, because n / 100 is used as an index for a single digit. 342 gives "three
// hundred and forty two".
std::wstring WordsBelowThousand(uint16_t n)
{
    if (n >= 100)
        return std::wstring(kWords[n / 100]) + L" hundred and " + WordsBelowHundred(static_cast<uint16_t>(n % 100));
    return WordsBelowHundred(n);
}

std::wstring NumberToWords(double value, bool capitalise)
{
    // Truncated toward zero to 32 bits; out-of-range values saturate.
    const double t = std::isnan(value) ? 0.0 : std::trunc(value);
    // The limits are compared before the cast, since converting a double that does not fit the
    // integer type is undefined.
    const long n = t >= 2147483647.0 ? 2147483647L : t <= -2147483648.0 ? -2147483648L : static_cast<long>(t);
    std::wstring text;
    // Only -999 to 999 is spelled out: -42.9 becomes "minus forty two", while 1000 stays "1000".
    if (n >= 1000 || n < -999) {
        wchar_t buffer[32];
        std::swprintf(buffer, 32, L"%li", n);
        text = buffer;
    } else if (n >= 0) {
        text = WordsBelowThousand(static_cast<uint16_t>(n));
    } else {
        text = L"minus " + WordsBelowThousand(static_cast<uint16_t>(-n));
    }
    if (capitalise && !text.empty())
        text[0] = plat::text::ToUpper(text.substr(0, 1))[0];
    return text;
}

// The table holds capitals only, so callers convert to upper case first. A character without a
// code gives an empty string.
std::wstring MorseCodeOf(wchar_t c)
{
    for (const auto& e : kMorse)
        if (e.c == c)
            return e.code;
    return {};
}

std::wstring TextToMorse(const std::wstring& text)
{
    std::wstring result;
    for (wchar_t c : plat::text::ToUpper(text)) {
        // The slash separates characters, so "SOS" gives ".../---/...". A character without a code
        // still gets its separator: "A B" gives ".-//-...".
        if (!result.empty())
            result += L"/";
        result += MorseCodeOf(c);
    }
    return result;
}

// Empty text counts as encodable; a blank does not, as the table has no entry for it.
bool HasMorseCode(const std::wstring& text)
{
    for (wchar_t c : plat::text::ToUpper(text))
        if (MorseCodeOf(c).empty())
            return false;
    return true;
}

uint32_t NextPrime(uint32_t n)
{
    // 199999 is the last prime in the table, so from there on n is returned unchanged.
    if (n >= 199999)
        return n;
    const auto& table = PrimeTable();
    // The halved steps after 8992 add up to at most 8988, so index stays between 4 and 17980,
    // within the 17,985 entries, without a bounds check.
    size_t index = 8992;
    size_t step = 4496;
    for (;;) {
        if (table[index] > n)
            index -= step;
        else
            index += step;
        if (step <= 1)
            break;
        step /= 2;
    }
    // The halving ends only near n; this moves up to an entry greater than n. One exists, since n
    // is below 199999 here.
    while (table[index] <= n && index + 1 < table.size())
        ++index;
    return table[index];
}
