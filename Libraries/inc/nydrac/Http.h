// The chart update service's one kind of exchange: an HTTPS GET with the
// user agent "NYDRAC" and a few extra header lines, its answer read into a
// file or a byte string. Only https is spoken: the requests carry the user's
// access token, which must reach nobody but the service.
#pragma once

#include <env/Exception.h>
#include <pvc/DateTime.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace nydrac {

// An http or https URL built from path segments: the first as it stands, each
// following one after a "/" (left out when the text already ends in one).
class CUrl {
public:
    // "Invalid URL" when the text is no URL, "Invalid URL service type" when
    // the scheme is neither http nor https.
    explicit CUrl(const std::vector<std::wstring>& segments);

    const std::wstring& AsString() const { return m_text; }
    const std::wstring& GetObject() const { return m_object; } // path and query, "/..."
    const std::wstring& GetServer() const { return m_server; }
    uint16_t GetPort() const { return m_port; } // as written, else 80 or 443
    bool IsSecure() const { return m_secure; }

private:
    std::wstring m_text;
    std::wstring m_object;
    bool m_secure = false;
    std::wstring m_server;
    uint16_t m_port = 0;
};

// Prepends zeros until the text has the width.
std::wstring PadLeftZero(const std::wstring& text, size_t width);
// "Tue, 05 Mar 2024 08:07:06 GMT"; empty for a null time.
std::wstring HttpDate(const pvc::CDateTime& time);

// The extra request header lines, in slot order: no-cache, If-Modified-Since,
// Authorization.
class CRequestHeaders {
public:
    void SetNoCache();
    void SetIfModifiedSince(const pvc::CDateTime& time);
    void SetAuthorization(const std::wstring& scheme, const std::wstring& token);
    // The filled slots joined by CR LF (no CR LF after the last).
    std::wstring Text() const;

private:
    std::wstring m_noCache;
    std::wstring m_ifModifiedSince;
    std::wstring m_authorization;
};

class CHttpStatus {
public:
    explicit CHttpStatus(uint32_t code) : m_code(code) {}
    // "404 Not Found"; " Unknown status value 299" for a code without a text.
    std::wstring Text() const;
    // env::CExceptionUser (problem and detail the text) for 300 and above.
    void ThrowIfError() const;

private:
    uint32_t m_code;
};

// The settings name of a time-out option: 2 connect, 5 send, 6 receive.
std::wstring TimeoutOptionName(int option);
// The value a time-out option has unless the settings say otherwise: the
// receive time-out 180000 ms, the others the transport's own (60000 ms).
uint32_t GetTimeoutDefault(int option);
// The private debug setting of the longest wait, in milliseconds, for a
// transfer that moves no byte (rounded up to whole seconds); a shorter
// receive time-out wins. Written back with its value like the others.
inline constexpr const wchar_t* kStallTimeoutName = L"Stalled transfer timeout";
inline constexpr uint32_t kStallTimeoutDefaultMs = 60000;
// The private debug setting of the lowest rate, in bytes a second, that a
// transfer may keep up over the stall time-out's window: an answer that
// drips a few bytes at a time ends as a stalled one does.
inline constexpr const wchar_t* kLowestRateName = L"Lowest transfer rate";
inline constexpr uint32_t kLowestRateDefault = 1024;

// What a request takes at most when its caller names no bound: the provider
// list and the service's other small answers are a few kilobytes.
inline constexpr uint64_t kMaxSmallAnswerBytes = 4ull << 20;
// A provider's catalogue zip; the largest real ones are tens of megabytes.
inline constexpr uint64_t kMaxCatalogueZipBytes = 256ull << 20;

// Whether a failure of CUrl or CHttpGet is one of not reaching the service
// at all: an address that is no https URL, or no connection (no name, no
// route, no trusted peer, no answer in time) before any answer came.
bool IsUnreachable(const env::CExceptionBase& failure);

// One GET request, made by the constructor: once it returns the status is
// known (304 sets NotModified; 300 and above have thrown) and the body can be
// read once. The body is held in memory up to 1 MiB and beyond that in an
// unnamed temporary file.
class CHttpGet {
public:
    // The headers are CR LF separated lines (CRequestHeaders::Text). Only an
    // https URL is sent ("Invalid URL service type" / "Only https is
    // supported"). The peer's certificate and host name are checked against
    // the system's store and the CA file of the machine setting "Web"/"CA
    // file"; redirects are followed over https only, at most 5, and the
    // Authorization line never follows one to another origin. Transport
    // failures throw env::CExceptionUser with curl's text (unit "http");
    // nothing they say holds the header lines.
    // A transfer that moves nothing for the stall time-out (or the receive
    // time-out when shorter) fails "Timed out", and one that moves less than
    // the lowest rate over that window fails "Transfer too slow", each with
    // the URL in its detail. An answer of more than maxBody bytes is refused
    // as it arrives ("Answer too large"), before it is kept whole; one whose
    // length says so, at once.
    CHttpGet(const std::wstring& agent, const CUrl& url, const std::wstring& headers,
             uint64_t maxBody = kMaxSmallAnswerBytes);
    ~CHttpGet();
    CHttpGet(const CHttpGet&) = delete;
    CHttpGet& operator=(const CHttpGet&) = delete;

    bool NotModified() const { return m_notModified; }
    uint32_t GetStatus() const { return m_status; }

    // The whole body into the file (replaced when it exists).
    void DownloadFile(const std::wstring& path);
    // The whole body, every byte kept.
    std::string DownloadString();

    // The spool the transfer writes into (exposed for the transfer's callback).
    struct SBody;

private:
    CUrl m_url;
    bool m_notModified = false;
    uint32_t m_status = 0;
    std::unique_ptr<SBody> m_body;
};

} // namespace nydrac
