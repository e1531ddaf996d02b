/*
 * Keeps profile values in the local machine hive, below the machine key path.
 */
#include <qvx/ProfileLocalMachine.h>

#include <qvx/AppRegistry.h>

namespace qvx {

CProfileLocalMachine::CProfileLocalMachine(const std::wstring& subKey)
    : CProfileRegistryKey(plat::reg::Hive::LocalMachine, GetMachineKeyPath() + L"\\" + subKey)
{
}

} // namespace qvx
