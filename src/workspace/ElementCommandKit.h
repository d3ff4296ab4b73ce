#pragma once
// What the element command files share: reading the ribbon control that sent a
// command (number edit, colour button, combo box, gallery), showing a number back
// in an edit, and the design log line of a colour change. A control that is
// missing, or of another type, reads as nothing and its command does nothing.

#include "document/ElementCommands.h"
#include "platform/Color.h"
#include "workspace/CommandRegistry.h"

#include <functional>

#include <QString>
#include <QVariant>
#include <optional>

class CMainFrame;
class CSystem;

CCommandRegistry& FrameCommands(CMainFrame& frame);
// Runs fn once the frame (and with it its command registry) is gone.
void WhenFrameGoes(CMainFrame& frame, std::function<void()> fn);

// The active document's system model; null without one.
CSystem* FrameSystem(CMainFrame& frame);

// The edit's text read as the C library reads an integer (commas dropped first when asked).
std::optional<int> RibbonNumber(CMainFrame& frame, int id, bool removeCommas = false);
// The edit (every copy of it) shows the number as "%d".
void ShowRibbonNumber(CMainFrame& frame, int id, int value);
std::optional<COLORREF> RibbonColour(CMainFrame& frame, int id);
// The combo's selected item: none when its index is negative.
struct RibbonComboItem
{
    int index = -1;
    QString text;
    QVariant data;
};
std::optional<RibbonComboItem> RibbonCombo(CMainFrame& frame, int id);
// The gallery's selected item; none when nothing is selected.
std::optional<int> RibbonGalleryItem(CMainFrame& frame, int id);

// After a colour apply: "<format with %X>" in the design log (which marks the
// document modified) and the full redraw.
void LogColourChange(CMainFrame& frame, const char* format, COLORREF colour);
// The document is marked modified and the canvas redrawn.
void ModifiedAndRedraw(CMainFrame& frame);
void SetModified(CMainFrame& frame);

// Update rules.
inline CCommandRegistry::UpdateRule EnableWhen(std::function<bool()> condition)
{
    return [condition](CCmdUI& ui) { ui.Enable(condition()); };
}
inline CCommandRegistry::UpdateRule EnableAndCheckWhen(std::function<bool()> enabled, std::function<bool()> checked)
{
    return [enabled, checked](CCmdUI& ui) {
        const bool on = enabled();
        ui.Enable(on);
        ui.SetCheck(on && checked());
    };
}

// The commands of one family of elements: its selection, the view-level
// registration, and the first-selected toggle every family has.
template <typename T> class CSelectionCommands
{
public:
    using SelectionOf = CNodeList& (*)(CSystem&);

    CSelectionCommands(CMainFrame& frame, SelectionOf selectionOf) : m_frame(frame), m_selectionOf(selectionOf) {}
    virtual ~CSelectionCommands() = default;

    // Registers the family's commands; the object lives as long as the frame.
    template <typename Family> static void RegisterFamily(CMainFrame& frame)
    {
        auto* family = new Family(frame);
        WhenFrameGoes(frame, [family] { delete family; });
        family->Register();
    }

protected:
    CNodeList* Selection() const
    {
        CSystem* system = FrameSystem(m_frame);
        return system ? &m_selectionOf(*system) : nullptr;
    }
    T* First() const { return Selection() ? Selection()->template FirstAs<T>() : nullptr; }
    bool AnySelected() const { return First() != nullptr; }
    int SelectedCount() const { return Selection() ? Selection()->GetCount() : 0; }

    void Add(int id, CCommandRegistry::Handler handler, CCommandRegistry::UpdateRule update = {})
    {
        FrameCommands(m_frame).Add(CCommandRegistry::View, id, std::move(handler), std::move(update));
    }
    CCommandRegistry::UpdateRule WhenSelected() const
    {
        return EnableWhen([this] { return AnySelected(); });
    }
    // A first-selected toggle of a flag: the document marked modified, then `after`
    // (the full redraw unless told otherwise).
    void AddToggle(int id, bool T::*flag, std::function<void(T&)> each = {}, std::function<void()> after = {})
    {
        Add(id, [this, flag, each, after] {
            if (!Selection() || !ToggleFirstSelected<T>(*Selection(), flag))
                return;
            if (each)
                ForEachSelected<T>(*Selection(), each);
            Finish(after);
        }, EnableAndCheckWhen([this] { return AnySelected(); }, [this, flag] { return First()->*flag; }));
    }
    template <typename Word> void AddBitToggle(int id, Word T::*word, Word bit, std::function<void(T&)> each = {})
    {
        Add(id, [this, word, bit, each] {
            if (!Selection() || !ToggleFirstSelectedBit<T>(*Selection(), word, bit))
                return;
            if (each)
                ForEachSelected<T>(*Selection(), each);
            Finish({});
        }, EnableAndCheckWhen([this] { return AnySelected(); }, [this, word, bit] { return (First()->*word & bit) != 0; }));
    }
    // A number edit: apply takes the number, or refuses it (false) and the edit keeps
    // the text as typed; a taken number shows back as "%d", then the document is
    // marked modified and the canvas redrawn.
    void AddNumber(int id, std::function<bool(CSystem&, int)> apply, CCommandRegistry::UpdateRule update)
    {
        Add(id, [this, id, apply] {
            const std::optional<int> n = RibbonNumber(m_frame, id);
            CSystem* system = FrameSystem(m_frame);
            if (!n || !system || !apply(*system, *n))
                return;
            ShowRibbonNumber(m_frame, id, *n);
            ModifiedAndRedraw(m_frame);
        }, std::move(update));
    }
    // A colour from the button into every selected element, then the log line.
    void AddColour(int id, std::function<void(T&, COLORREF)> apply, const char* logFormat,
                   CCommandRegistry::UpdateRule update)
    {
        Add(id, [this, id, apply, logFormat] {
            const std::optional<COLORREF> colour = RibbonColour(m_frame, id);
            if (!colour || !Selection())
                return;
            ForEachSelected<T>(*Selection(), [&](T& t) { apply(t, *colour); });
            LogColourChange(m_frame, logFormat, *colour);
        }, std::move(update));
    }
    void Finish(const std::function<void()>& after)
    {
        if (after) {
            SetModified(m_frame);
            after();
        } else {
            ModifiedAndRedraw(m_frame);
        }
    }

    CMainFrame& m_frame;

private:
    SelectionOf m_selectionOf;
};
