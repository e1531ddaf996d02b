// The S-52 presentation library texts the SDK carries, so that it draws
// S-57 charts without any library file: the IHO library edition 4.0 (the
// public draft of that edition, as published) and four small libraries in
// the edition 3.0 form that portray a few classes each (text A: land and
// lakes; text B: lights and fog signals; text C: traffic routes and depths;
// the source data diagram text). Each is a complete DAI text, built into the
// SDK from the files in texts/ when the SDK is built, read by the same code
// as a library file a client names. The views stay valid for the life of
// the process.
//
// The AML library edition 2.0.0 is not carried: its accessor throws.
#pragma once

#include <string_view>

namespace s57 {

std::string_view GetPresLibText_Ed40();
std::string_view GetPresLibText_Ed30A();
std::string_view GetPresLibText_Ed30B();
std::string_view GetPresLibText_Ed30C();
std::string_view GetPresLibText_SDD30();
// Throws env::CExceptionUser: the text is not available.
std::string_view GetPresLibText_AML200();

} // namespace s57
