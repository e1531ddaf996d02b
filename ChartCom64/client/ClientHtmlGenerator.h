// The small client's pick report command (ClientHtmlGenerator.cpp).
#pragma once

namespace chartcom_client {

// pages: the folder the pick pages are written to, or null.
int RunHtmlGenerator(const char* senc, const char* pages);

} // namespace chartcom_client
