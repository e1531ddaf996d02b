// A whole XML document written as bytes: the declaration naming the encoding,
// a line break, then the root element as the element writer prints it.
#pragma once

#include <qvx/XmlElement.h>

#include <string>

namespace qvx {

class CXmlOutputDocument {
public:
    // Encoding kinds.
    static constexpr int kUtf8 = 0;
    static constexpr int kUtf7 = 1;
    static constexpr int kUtf16 = 2;

    CXmlOutputDocument(int encoding, const CXmlElement& root) : m_encoding(encoding), m_root(&root) {}

    // Write empty elements as "<name />" (default: left out).
    CXmlOutputDocument& SetWriteEmptyElements(bool on)
    {
        m_writeEmptyElements = on;
        return *this;
    }

    // The line-end mode the texts are escaped in (xml::Escape's modes;
    // default 2: every line end becomes "&#10;").
    CXmlOutputDocument& SetLineEndMode(int mode)
    {
        m_lineEndMode = mode;
        return *this;
    }

    // The document's bytes: kind 0 as UTF-8, kind 2 (UTF-16, which cannot
    // go to a byte stream) throws env::CExceptionUser "Failed to output xml"
    // and writes nothing, any other kind as UTF-7.
    std::string Write() const;

private:
    int m_encoding;
    const CXmlElement* m_root;
    bool m_writeEmptyElements = false;
    int m_lineEndMode = 2;
};

} // namespace qvx
