// The small client's VPF manager command (ClientVpf.cpp).
#pragma once

namespace chartcom_client {

int RunVpf(const char* dir, const char* touchProgram);

} // namespace chartcom_client
