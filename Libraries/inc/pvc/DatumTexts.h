// The built-in texts of the WGS 84 datum, as the position formatters, the
// grid formatters, the component layer and the feature pages name it:
// entry 0 its code, entry 1 its short name, entry 2 its long name.
#pragma once

#include <string>

// The text of entry n (0, 1 or 2); an empty text for any other n.
std::wstring GetTextTableEntry(int n);
