/*
 * Gives the element commands their access to the frame's registry, system model, ribbon and view.
 * The readers look a control up by id and return an empty optional when it is absent or has no
 * choice, so a handler can stop before it touches the model. Other functions close a command by
 * marking the document modified, redrawing, or both.
 */
#include "workspace/ElementCommandKit.h"

#include "model/System.h"
#include "platform/Numbers.h"
#include "workspace/MainFrame.h"
#include "workspace/RibbonBar.h"
#include "workspace/RibbonControls.h"
#include "workspace/bvxlinkView.h"

#include <QComboBox>

CCommandRegistry& FrameCommands(CMainFrame& frame)
{
    return frame.Commands();
}

void WhenFrameGoes(CMainFrame& frame, std::function<void()> fn)
{
    // The destroyed signal comes from the QObject destructor, when the CMainFrame part is already
    // gone, so fn must not use the frame.
    QObject::connect(&frame, &QObject::destroyed, [fn] { fn(); });
}

CSystem* FrameSystem(CMainFrame& frame)
{
    return frame.Core().m_pSystem;
}

std::optional<int> RibbonNumber(CMainFrame& frame, int id, bool removeCommas)
{
    auto* edit = frame.RibbonBar()->FindByIDAs<CRibbonNumberEdit>(id);
    if (!edit)
        return std::nullopt;
    return CRibbonNumberEdit::ReadInteger(edit->GetEditText(), removeCommas);
}

void ShowRibbonNumber(CMainFrame& frame, int id, int value)
{
    // RibbonNumber reads a single control, but an id can have several copies; writing them all
    // keeps them alike.
    for (QWidget* place : frame.RibbonBar()->Elements(id))
        if (auto* edit = qobject_cast<CRibbonNumberEdit*>(place))
            edit->SetEditText(QString::number(value));
}

std::optional<COLORREF> RibbonColour(CMainFrame& frame, int id)
{
    auto* button = frame.RibbonBar()->FindByIDAs<CRibbonColorButton>(id);
    if (!button)
        return std::nullopt;
    return vx::FromQColor(button->GetColor());
}

std::optional<RibbonComboItem> RibbonCombo(CMainFrame& frame, int id)
{
    auto* combo = frame.RibbonBar()->FindByIDAs<QComboBox>(id);
    if (!combo || combo->currentIndex() < 0)
        return std::nullopt;
    return RibbonComboItem{combo->currentIndex(), combo->currentText(), combo->currentData()};
}

std::optional<int> RibbonGalleryItem(CMainFrame& frame, int id)
{
    auto* gallery = frame.RibbonBar()->FindByIDAs<CRibbonGallery>(id);
    if (!gallery || gallery->GetSelectedItem() < 0)
        return std::nullopt;
    return gallery->GetSelectedItem();
}

void LogColourChange(CMainFrame& frame, const char* format, COLORREF colour)
{
    frame.View()->LogDesignAction(vx::Format(format, unsigned(colour)));
    frame.View()->RedrawAll();
}

void SetModified(CMainFrame& frame)
{
    frame.SetDocumentModified();
}

void ModifiedAndRedraw(CMainFrame& frame)
{
    frame.SetDocumentModified();
    frame.View()->RedrawAll();
}
