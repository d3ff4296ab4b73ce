/*
 * Connects the ribbon and menu ids for graphics to handlers that edit the selected graphics of the
 * frame's current system. Register() installs each handler together with the rule that enables it
 * or sets its check mark. When a command runs, its handler looks up the system and selection
 * afresh, applies the change through CGraphic, CGraphicMgr or an element command, then usually
 * marks the document modified and redraws. Many rules and handlers go by the first selected
 * graphic, while the change itself often reaches the whole selection.
 */
#include "workspace/GraphicCommands.h"

#include "display/Graphic.h"
#include "display/GraphicMgr.h"
#include "document/ElementCommands.h"
#include "model/System.h"
#include "platform/Numbers.h"
#include "workspace/ElementCommandKit.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

namespace {

enum GraphicCommand : int {
    ID_BUTTON_GRAPHIC_TEXT_LEFT = 33051,
    ID_BUTTON_GRAPHIC_TEXT_HCENTER = 33052,
    ID_BUTTON_GRAPHIC_TEXT_RIGHT = 33053,
    ID_BUTTON_GRAPHIC_TEXT_TOP = 33054,
    ID_BUTTON_GRAPHIC_TEXT_VCENTER = 33055,
    ID_BUTTON_GRAPHIC_TEXT_BOTTOM = 33056,
    ID_COMBO_FONT = 33057,
    ID_SPIN_FONTSIZE_GRAPHIC = 33234,
    ID_BUTTON_CLR_GRAPHICTEXT = 33235,
    ID_CHECK_BOLDTEXT_GRAPHIC = 33243,
    ID_BUTTON_CLR_GRAPHIC_BACK = 32812,
    ID_BUTTON_CLR_GRAPHIC_BORDER = 33221,
    ID_SPIN_LINEWIDTH_GRAPHICS = 33096,
    ID_CHECK_AUTOGRADIENT = 33223,
    ID_CHECK_TRANSPARENT_GRAPHIC = 33222,
    ID_SPIN_GRAPHICXPOS = 33236,
    ID_SPIN_GRAPHICYPOS = 33237,
    ID_SPIN_GRAPHICWIDTH = 33239,
    ID_SPIN_GRAPHICHEIGHT = 33240,
    ID_BUTTON_PROPORTIONAL = 33241,
    ID_CHECK_LOCKINPLACE = 33233,
    ID_SPIN_GRAPHIC_SIZEPERCENT = 33238,
    ID_BUTTON_GRAPHIC_ALIGNLEFT = 32800,
    ID_BUTTON_GRAPHIC_ALIGNRIGHT = 32801,
    ID_BUTTON_GRAPHIC_ALIGNBOTTOM = 32802,
    ID_BUTTON_GRAPHIC_ALIGNTOP = 32803,
    ID_BUTTON_GRAPHIC_ALIGNCENTERV = 32804,
    ID_BUTTON_GRAPHIC_ALIGNCENTERH = 32805,
    ID_BUTTON_GRAPHIC_DISTVERT = 32806,
    ID_BUTTON_GRAPHIC_DISTHORZ = 32807,
    ID_BUTTON_GRAPHIC_SAMEWIDTH = 32808,
    ID_BUTTON_GRAPHIC_SAMEHEIGHT = 32809,
    ID_BUTTON_GRAPHIC_SAMESIZE = 32810,
    ID_MENU_GRAPHIC_PROPERTIES = 33073,
    ID_MENU_GRAPHIC_TOFRONT = 33232,
    ID_MENU_GRAPHIC_TOBACK = 33093,
    ID_MENU_GRAPHIC_DELETE = 33074,
    ID_MENU_GRAPHIC_LOCK = 33230,
};

// Returns a reference to the manager's own list, so whatever is done through it acts on the live
// selection and not on a copy. The base class takes this function to find the list for a given
// system.
CNodeList& GraphicSelection(CSystem& system)
{
    return system.m_graphicMgr.m_selection;
}

class GraphicCommands : public CSelectionCommands<CGraphic>
{
public:
    explicit GraphicCommands(CMainFrame& frame) : CSelectionCommands(frame, GraphicSelection) {}

    void Register();

private:
    // Null when the frame has no system. The pointer is fetched at each call and not stored, so
    // handlers test it each time before use.
    CGraphicMgr* Graphics() const
    {
        CSystem* system = FrameSystem(m_frame);
        return system ? &system->m_graphicMgr : nullptr;
    }
    // False when nothing is selected, because First() is then null. Later graphics in the
    // selection are not looked at: an image followed by a text counts as an image.
    bool FirstIsKind(std::initializer_list<qint32> kinds) const
    {
        if (const CGraphic* g = First())
            for (qint32 kind : kinds)
                if (g->m_nKind == kind)
                    return true;
        return false;
    }
    // A graphic-manager operation on the selection, then the document marked modified
    // and the redraw.
    void AddManagerCommand(int id, std::function<void(CGraphicMgr&)> operation, CCommandRegistry::UpdateRule update)
    {
        // The handler outlives this call, so it holds its own copy of the operation. It tests the
        // selection itself and does not lean on the update rule alone.
        Add(id, [this, operation] {
            if (!Graphics() || !AnySelected())
                return;
            operation(*Graphics());
            ModifiedAndRedraw(m_frame);
        }, std::move(update));
    }
    // A number typed into a size or position edit: the edit shows it back.
    void AddGeometry(int id, bool removeCommas, int (*apply)(CGraphicMgr&, int), std::function<void()> after)
    {
        // The order matters: the number is applied, shown back, and the document marked, and only
        // then does the after step run. An after step that rewrites the edits therefore has the
        // last word over the number shown here.
        Add(id, [this, id, removeCommas, apply, after] {
            const std::optional<int> n = RibbonNumber(m_frame, id, removeCommas);
            if (!n || !Graphics())
                return;
            apply(*Graphics(), *n);
            ShowRibbonNumber(m_frame, id, *n);
            SetModified(m_frame);
            after();
        }, WhenSelected());
    }
    // The size and position edits follow the first selected graphic.
    void SyncGeometryEdits()
    {
        // Width and height are differences of the rectangle's edges: left 100 and right 340 show
        // as 240. The Y edit leaves out kGraphicYOffset, so a top of kGraphicYOffset + 50 shows as
        // 50. With no selection the edits keep what they had.
        if (const CGraphic* g = First()) {
            ShowRibbonNumber(m_frame, ID_SPIN_GRAPHICXPOS, g->m_rect.left);
            ShowRibbonNumber(m_frame, ID_SPIN_GRAPHICYPOS, g->m_rect.top - kGraphicYOffset);
            ShowRibbonNumber(m_frame, ID_SPIN_GRAPHICWIDTH, g->m_rect.right - g->m_rect.left);
            ShowRibbonNumber(m_frame, ID_SPIN_GRAPHICHEIGHT, g->m_rect.bottom - g->m_rect.top);
        }
    }
    // For changes to bold, lock and stacking order, which need the background rendered anew before
    // the view is redrawn.
    void BackgroundAndRedraw()
    {
        m_frame.View()->RenderBackground();
        m_frame.View()->RedrawAll();
    }
    void ToggleLock()
    {
        // A false result from the toggle skips both the modified mark and the redraw.
        if (Selection() && ToggleFirstSelected<CGraphic>(*Selection(), &CGraphic::m_bLocked)) {
            SetModified(m_frame);
            BackgroundAndRedraw();
        }
    }
};

// The handlers and rules capture this, so the object has to live as long as its registered
// commands can be called.
void GraphicCommands::Register()
{
    const auto anySelected = WhenSelected();
    // Lining up or matching sizes needs at least two graphics, so a single selected one leaves
    // these buttons disabled.
    const auto several = EnableWhen([this] { return SelectedCount() > 1; });

    // Each button sets one axis and passes -1 for the other: left is (0, -1), bottom is (-1, 2).
    // Along either axis the values run 0, 1, 2 from left or top to right or bottom.
    const struct
    {
        int id;
        qint32 horizontal;
        qint32 vertical;
    } alignments[] = {
        {ID_BUTTON_GRAPHIC_TEXT_LEFT, 0, -1},    {ID_BUTTON_GRAPHIC_TEXT_HCENTER, 1, -1},
        {ID_BUTTON_GRAPHIC_TEXT_RIGHT, 2, -1},   {ID_BUTTON_GRAPHIC_TEXT_TOP, -1, 0},
        {ID_BUTTON_GRAPHIC_TEXT_VCENTER, -1, 1}, {ID_BUTTON_GRAPHIC_TEXT_BOTTOM, -1, 2},
    };
    // Each entry is captured by value, because the table is gone once Register() returns.
    for (const auto& a : alignments)
        AddManagerCommand(a.id, [a](CGraphicMgr& m) { m.SetTextAlignment(a.horizontal, a.vertical); }, anySelected);

    Add(ID_COMBO_FONT, [this] {
        const std::optional<RibbonComboItem> item = RibbonCombo(m_frame, ID_COMBO_FONT);
        if (!item || !Selection())
            return;
        ForEachSelected<CGraphic>(*Selection(), [&](CGraphic& g) { g.SetFontName(item->text); });
        ModifiedAndRedraw(m_frame);
    }, anySelected);
    // The rule looks only at the first graphic. With a text first and an image second the edit is
    // enabled, and SetFontSize is then called on both.
    AddNumber(ID_SPIN_FONTSIZE_GRAPHIC, [](CSystem& system, int n) {
        ForEachSelected<CGraphic>(system.m_graphicMgr.m_selection, [n](CGraphic& g) { g.SetFontSize(n); });
        return true;
    }, EnableWhen([this] { return AnySelected() && !FirstIsKind({GRAPHIC_IMAGE}); }));

    AddColour(ID_BUTTON_CLR_GRAPHICTEXT, [](CGraphic& g, COLORREF c) { g.m_crText = c; },
              "Changing graphic title color to %X...", anySelected);
    AddColour(ID_BUTTON_CLR_GRAPHIC_BACK, [](CGraphic& g, COLORREF c) { g.SetFillColor(c); },
              "Changing background color to %X...", anySelected);
    AddColour(ID_BUTTON_CLR_GRAPHIC_BORDER, [](CGraphic& g, COLORREF c) { g.SetLineColor(c); },
              "Changing Border color to %X...", anySelected);

    // The kind test comes before *Selection() is dereferenced. The check rule reads First()
    // without a null test, so it may be evaluated only when the enable rule holds.
    Add(ID_CHECK_BOLDTEXT_GRAPHIC, [this] {
        if (!FirstIsKind({GRAPHIC_TEXT}))
            return;
        // The flag changes before the fonts are created again, so that the new fonts can take up
        // the new weight.
        ToggleFirstSelected<CGraphic>(*Selection(), &CGraphic::m_bBold);
        ForEachSelected<CGraphic>(*Selection(), [](CGraphic& g) { g.CreateTextFont(); });
        SetModified(m_frame);
        BackgroundAndRedraw();
    }, EnableAndCheckWhen([this] { return FirstIsKind({GRAPHIC_TEXT}); }, [this] { return First()->m_bBold; }));

    AddNumber(ID_SPIN_LINEWIDTH_GRAPHICS,
              [](CSystem& system, int n) { return SetGraphicsLineWidth(system.m_graphicMgr, n); }, anySelected);

    // the log line names the new state, 0 or 1
    const auto logState = [this](const char* format, bool CGraphic::*flag) {
        // Builds a handler for one flag. The format and the member pointer are captured by value,
        // so one lambda serves both check boxes below.
        return [this, format, flag] {
            if (!Selection() || !ToggleFirstSelected<CGraphic>(*Selection(), flag))
                return;
            // Pens and brushes are made again after the flag has changed and before the redraw
            // that uses them.
            ForEachSelected<CGraphic>(*Selection(), [](CGraphic& g) { g.RecreatePenAndBrush(); });
            // The flag is read after the toggle, so switching it on logs 1. The cast gives %X the
            // unsigned value it expects.
            m_frame.View()->LogDesignAction(vx::Format(format, unsigned(First()->*flag)));
            m_frame.View()->RedrawAll();
        };
    };
    Add(ID_CHECK_AUTOGRADIENT, logState("Changing auto-gradient to %X...", &CGraphic::m_bAutoGradient),
        EnableAndCheckWhen([this] { return FirstIsKind({GRAPHIC_RECTANGLE, GRAPHIC_ELLIPSE}); },
                           [this] { return First()->m_bAutoGradient; }));
    Add(ID_CHECK_TRANSPARENT_GRAPHIC, logState("Changing transparency to %X...", &CGraphic::m_bTransparent),
        EnableAndCheckWhen([this] { return AnySelected(); }, [this] { return First()->m_bTransparent; }));

    const auto redraw = [this] { m_frame.View()->RedrawAll(); };
    AddGeometry(ID_SPIN_GRAPHICXPOS, false, MoveGraphicsLeftTo, redraw);
    AddGeometry(ID_SPIN_GRAPHICYPOS, false, MoveGraphicsTopTo, redraw);
    // Commas are removed here, so "1,200" reads as 1200. Afterwards all four edits are filled
    // again from the first graphic's rectangle, so a height that changed along with the width
    // shows up too.
    AddGeometry(ID_SPIN_GRAPHICWIDTH, true, SetGraphicsWidth, [this] {
        m_frame.View()->RenderAndPresent();
        SyncGeometryEdits();
    });
    // the height edit keeps its commas: "1,200" reads as 1
    AddGeometry(ID_SPIN_GRAPHICHEIGHT, false, SetGraphicsHeight, redraw);

    // The flag sits on the manager and not on a graphic, so one setting serves the whole system
    // and does not change with the selection.
    Add(ID_BUTTON_PROPORTIONAL, [this] {
        if (Graphics())
            Graphics()->m_bKeepAspect = !Graphics()->m_bKeepAspect;
    }, EnableAndCheckWhen([this] { return AnySelected(); }, [this] { return Graphics()->m_bKeepAspect; }));

    // the menu item shows the state the ribbon's check box shows
    for (int id : {int(ID_CHECK_LOCKINPLACE), int(ID_MENU_GRAPHIC_LOCK)})
        Add(id, [this] { ToggleLock(); },
            EnableAndCheckWhen([this] { return AnySelected(); }, [this] { return First()->m_bLocked; }));
    // kept as it is: the percentage edit does nothing
    Add(ID_SPIN_GRAPHIC_SIZEPERCENT, [] {}, anySelected);

    const struct
    {
        int id;
        int mode;
    } aligns[] = {
        {ID_BUTTON_GRAPHIC_ALIGNLEFT, CGraphicMgr::ALIGN_LEFT},      {ID_BUTTON_GRAPHIC_ALIGNRIGHT, CGraphicMgr::ALIGN_RIGHT},
        {ID_BUTTON_GRAPHIC_ALIGNTOP, CGraphicMgr::ALIGN_TOP},        {ID_BUTTON_GRAPHIC_ALIGNBOTTOM, CGraphicMgr::ALIGN_BOTTOM},
        {ID_BUTTON_GRAPHIC_ALIGNCENTERV, CGraphicMgr::ALIGN_VCENTER}, {ID_BUTTON_GRAPHIC_ALIGNCENTERH, CGraphicMgr::ALIGN_HCENTER},
        {ID_BUTTON_GRAPHIC_DISTVERT, CGraphicMgr::DISTRIBUTE_VERT},  {ID_BUTTON_GRAPHIC_DISTHORZ, CGraphicMgr::DISTRIBUTE_HORZ},
    };
    // Only the mode is copied into the operation; the alignment and distribution buttons all go
    // through AlignSelected.
    for (const auto& a : aligns)
        AddManagerCommand(a.id, [mode = a.mode](CGraphicMgr& m) { m.AlignSelected(mode); }, several);
    AddManagerCommand(ID_BUTTON_GRAPHIC_SAMEWIDTH, [](CGraphicMgr& m) { m.MakeSameWidth(); }, several);
    AddManagerCommand(ID_BUTTON_GRAPHIC_SAMEHEIGHT, [](CGraphicMgr& m) { m.MakeSameHeight(); }, several);
    AddManagerCommand(ID_BUTTON_GRAPHIC_SAMESIZE, [](CGraphicMgr& m) { m.MakeSameSize(); }, several);

    // This item and the stacking and delete items below pass no update rule, so whatever checks
    // they need are made when they run.
    Add(ID_MENU_GRAPHIC_PROPERTIES, [this] { m_frame.View()->DoProperties(CMainFrameCore::ELEMENT_GRAPHIC); });
    Add(ID_MENU_GRAPHIC_TOFRONT, [this] {
        // A false result means the order did not change, and then neither the modified mark nor
        // the redraw happens.
        if (Graphics() && BringFirstGraphicToFront(*Graphics())) {
            SetModified(m_frame);
            BackgroundAndRedraw();
        }
    });
    Add(ID_MENU_GRAPHIC_TOBACK, [this] {
        if (Graphics() && SendFirstGraphicToBack(*Graphics())) {
            SetModified(m_frame);
            BackgroundAndRedraw();
        }
    });
    Add(ID_MENU_GRAPHIC_DELETE, [this] {
        if (!AnySelected())
            return;
        // The document is marked only when something was deleted, while the redraw below follows
        // in either case.
        if (DeleteSelectedGraphics(m_frame.Core()) > 0)
            SetModified(m_frame);
        BackgroundAndRedraw();
    });
}

} // namespace

// The way in from outside: the class itself stays private to the unnamed namespace.
void RegisterGraphicCommands(CMainFrame& frame)
{
    CSelectionCommands<CGraphic>::RegisterFamily<GraphicCommands>(frame);
}
