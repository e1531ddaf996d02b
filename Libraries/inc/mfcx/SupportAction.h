// What "Copy / Send to Support" of the error dialog runs with the error's
// text: the program plugs in its own action. Window-free, so that headless
// code can provide one.
#pragma once

#include <string>

namespace mfcx {

class CSupportAction {
public:
    virtual void Execute(const std::wstring& errorText) = 0;
    virtual ~CSupportAction() = default;
};

} // namespace mfcx
