#pragma once
// "Processing Component Properties": a working copy of a processing component with
// its inputs and outputs listed; "Edit..." binds the selected input to a source
// element through the chooser the caller gives. The caller binds on OK
// (BindComponentInputs); Cancel changes nothing.

#include "model/BVComponent.h"

#include <QDialog>
#include <functional>

namespace Ui {
class dlgBVComponent;
}

class CMainFrameCore;
class CDataSourceMgr;

// The data-source chooser of "Edit...": "Add Data Source" preset with the input's
// source, template, element and colour; on OK the input takes what was chosen (source
// id 0 when none). False when cancelled.
bool ChooseInputSource(QWidget* parent, CDataSourceMgr& sources, CBVInput& input);
// "Processing Component Properties" on the component, "Edit..." choosing with
// ChooseInputSource; on OK the inputs are bound anew (BindComponentInputs). True
// when confirmed.
bool EditProcessingComponent(QWidget* parent, CMainFrameCore& core, CBVComponent& component);

class CdlgBVComponent : public QDialog
{
    Q_OBJECT
public:
    explicit CdlgBVComponent(const CBVComponent& component, QWidget* parent = nullptr);
    ~CdlgBVComponent() override;

    const CBVComponent& WorkingCopy() const { return m_working; }
    CBVInput* SelectedInput() const { return m_pSelectedInput; }
    // "%s (conns: %d)"
    static QString PinRow(const QString& name, int connections);

    // The data-source chooser for "Edit...": edits the input's source id, template
    // id, element and colour; false when cancelled. Without one, "Edit..." does nothing.
    std::function<bool(CBVInput&)> m_editInput;

private:
    void FillLists();

    CBVComponent m_working;
    CBVInput* m_pSelectedInput = nullptr;
    Ui::dlgBVComponent* m_ui;
};
