// Numbers spelled in English words for the feature pages, International
// Morse code for a light's character, and primes for sizing hash tables.
#pragma once

#include <cstdint>
#include <string>

// In words up to 999 in magnitude ("forty five", "minus three"), in digits
// from 1000 on; values below -999 are written in digits as well.
std::wstring NumberToWords(double value, bool capitalise);
std::wstring WordsBelowThousand(uint16_t n);
std::wstring WordsBelowHundred(uint16_t n);

std::wstring MorseCodeOf(wchar_t c);
std::wstring TextToMorse(const std::wstring& text);
bool HasMorseCode(const std::wstring& text);

// A prime greater than n (the smallest or one of the next few); n from
// 199,999 on is returned unchanged.
uint32_t NextPrime(uint32_t n);
