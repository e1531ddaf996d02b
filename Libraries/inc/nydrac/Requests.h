// The update service's requests: the provider list, a provider's catalogue
// zip (only when newer than the one held) and the address of a chart's data
// file. Every URL is the service's base URL followed by path segments and
// the query "APIVersion=1.0".
#pragma once

#include <nydrac/Catalog.h>
#include <nydrac/Http.h>

#include <file/FileName.h>
#include <qvx/ProgressMonitor.h>

#include <xercesc/parsers/XercesDOMParser.hpp>

#include <string>
#include <vector>

namespace nydrac {

// One URL downloaded into one file with the given extra header lines.
class CDownloadFile {
public:
    // An answer of more than maxBody bytes fails (CHttpGet) and writes nothing.
    CDownloadFile(std::wstring path, CUrl url, CRequestHeaders headers, uint64_t maxBody = kMaxSmallAnswerBytes)
        : m_path(std::move(path)), m_url(std::move(url)), m_headers(std::move(headers)), m_maxBody(maxBody)
    {
    }
    virtual ~CDownloadFile() = default;

    // Makes the request; a 304 answer touches no file. Failures pass on.
    virtual void Run(qvx::CProgressMonitor& monitor);
    bool NotModified() const { return m_notModified; }

private:
    std::wstring m_path;
    CUrl m_url;
    bool m_notModified = false;
    CRequestHeaders m_headers;
    uint64_t m_maxBody;
};

// The service's providers in document order; "Empty chart provider list"
// for an answer without bytes. An answer of more than kMaxSmallAnswerBytes
// is refused as it arrives.
std::vector<SProvider> RequestProviders(xc::XercesDOMParser& parser, const std::wstring& baseUrl);
// The providers of a provider list document; its name is the document's in
// what a parse error says.
std::vector<SProvider> ReadProviderList(xc::XercesDOMParser& parser, const std::string& text,
                                        const std::wstring& name = L"provider list");

// Fetches one provider's catalogue zip into "Working/<Id>.zip" of the root
// folder, through "Download/"; with a held time, an unchanged catalogue is
// not sent again (NotModified, nothing touched). An answer of more than
// kMaxCatalogueZipBytes is refused as it arrives. An Id that is no GUID text
// fails "Invalid provider Id" before any path is made of it.
class CRequestCatalog {
public:
    CRequestCatalog(const std::wstring& baseUrl, const SProvider& provider, const file::CFolderName& root,
                    const pvc::CDateTime& held);

    bool NotModified() const { return m_notModified; }
    const std::wstring& GetPath() const { return m_path; }
    const std::wstring& GetUrl() const { return m_url; }

private:
    bool m_notModified = false;
    std::wstring m_path;
    std::wstring m_url;
};

// The chart data request's URL: Data/Download/<Id>/<cell>/<edition>/<update>/
// then 1 for a base cell, 0 otherwise, with the query.
CUrl ChartDataUrl(const std::wstring& baseUrl, const SProvider& provider, const std::wstring& cellName,
                  const CEncCellVersion& version);

// Refuses an Id from which no file or settings name may be made.
void CheckProviderId(const std::wstring& id);

} // namespace nydrac
