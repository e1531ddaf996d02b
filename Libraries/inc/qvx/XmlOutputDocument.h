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

    // The document's bytes. UTF-8 is built; UTF-16 cannot go to a byte
    // stream and throws env::CExceptionUser "Failed to output xml"; UTF-7 is
    // not available yet and throws the same problem.
    std::string Write() const;

private:
    int m_encoding;
    const CXmlElement* m_root;
    bool m_writeEmptyElements = false;
};

} // namespace qvx
