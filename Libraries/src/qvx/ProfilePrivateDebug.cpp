/*
 * A private profile whose section is fixed to "Debug".
 */
#include <qvx/ProfilePrivateDebug.h>

namespace qvx {

CProfilePrivateDebug::CProfilePrivateDebug() : CProfilePrivate(L"Debug") {}

} // namespace qvx
