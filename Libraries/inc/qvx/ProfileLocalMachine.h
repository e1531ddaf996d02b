// Settings the installation leaves for every user of the computer: a
// sub-key of the application's machine key under HKEY_LOCAL_MACHINE (for
// example "custom" or "Manual Datum Shifts"). Without rights to write the
// machine hive the values still read, and writes are lost silently.
#pragma once

#include <qvx/ProfileRegistryKey.h>

#include <string>

namespace qvx {

class CProfileLocalMachine : public CProfileRegistryKey {
public:
    explicit CProfileLocalMachine(const std::wstring& subKey);
};

} // namespace qvx
