/*
 * Keeps a single static pointer to the current display palette subject, which a dummy subject sets
 * to itself when constructed.
 */
#include <qvx/InterestSubject.h>

namespace qvx {

CInterestSubject_DisplayPaletteInterface*& CurrentDisplayPaletteSubject()
{
    static CInterestSubject_DisplayPaletteInterface* current = nullptr;
    return current;
}

} // namespace qvx

CInterestSubject_DisplayPalette_Dummy::CInterestSubject_DisplayPalette_Dummy()
{
    qvx::CurrentDisplayPaletteSubject() = this;
}

CInterestSubject_DisplayPalette_Dummy::~CInterestSubject_DisplayPalette_Dummy()
{
    // A later instance may have taken the place; its registration must survive.
    if (qvx::CurrentDisplayPaletteSubject() == this)
        qvx::CurrentDisplayPaletteSubject() = nullptr;
}
