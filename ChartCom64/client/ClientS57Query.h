// The small client's S-57 catalogue observer and feature query commands
// (ClientS57Query.cpp).
#pragma once

namespace chartcom_client {

int RunS57Observer(const char* senc, const char* sencTool, const char* cellFile);
int RunS57Query(const char* senc);

} // namespace chartcom_client
