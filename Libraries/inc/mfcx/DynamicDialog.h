// A dialog made from an in-memory description: the toolkit's controls are
// made straight from the template's items (button and static classes, the
// rich-edit class "RichEdit20A", "Button" with the radio style, icons as
// icon windows), placed in dialog units, with the items' anchors.
#pragma once

#include <mfcx/DynamicDialogTemplate.h>
#include <mfcx/XDialog.h>

namespace mfcx {

class CDynamicDialog : public CXDialog {
public:
    using CTemplate = CDynamicDialogTemplate;
    using CItem = CDynamicDialogTemplate::CItem;

    CDynamicDialog(const CTemplate& description, wxWindow* parent);
    ~CDynamicDialog() override;

    // Runs the dialog modally with the items' anchors; its end code.
    int DoModal() override;
    // Makes the dialog modeless; its anchors are registered after its
    // initialisation, so its frame stays fixed and its items keep their
    // places. False when the window could not be made.
    virtual bool Create();

    const CTemplate& GetTemplate() const { return m_template; }

protected:
    bool CreateFromTemplate() override;
    void CreateControls() override;
    // Makes the window of one item (a derived dialog may make its own).
    virtual wxWindow* CreateItem(const CItem& item, const wxRect& rect);

private:
    void AddAnchorRows();

    CTemplate m_template;
};

} // namespace mfcx
