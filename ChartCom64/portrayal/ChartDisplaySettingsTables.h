// The built-in tables the S-57 display settings name their groups by, and
// the standards texts written with them: the S-52 viewing groups and text
// groups a client can switch one by one (in ascending number, with their
// descriptions where we have them), and the editions of the standards and
// of the AML presentation the settings are made for.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace s57 {

struct SDisplayGroup {
  int32_t number;
  const wchar_t* description; // empty when the table gives none
};

// 200 viewing groups, 10000 "Display Base" to 96300.
std::span<const SDisplayGroup> ViewingGroupTable();
// 22 text groups, 10 "Important Text" to 49.
std::span<const SDisplayGroup> TextGroupTable();

std::wstring StandardsVersionText();
std::wstring AmlVersionText();

} // namespace s57
