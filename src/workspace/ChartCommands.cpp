/*
 * Binds the chart commands of the ribbon and menus to the changes they make. RegisterChartCommands
 * passes ChartCommands to its family's registration, and Register ties ids to handlers, partly
 * through small helpers for faces, sizes and legend positions. A typical handler reads its control
 * when it runs, stops if there is nothing to act on, changes the selected charts and then asks for
 * a redraw. Font settings also need the chart's fonts made again, because the stored face, size or
 * weight is just a field.
 */
#include "workspace/ChartCommands.h"

#include "charts/Chart.h"
#include "document/ElementCommands.h"
#include "model/System.h"
#include "workspace/ElementCommandKit.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

namespace {

enum ChartCommand : int {
    ID_BUTTON_RESETCHART = 32815,
    ID_BUTTON_CLR_CHARTBACKGROUND = 32813,
    ID_BUTTON_CLR_CHARTPLOTBACKGROUND = 33198,
    ID_BUTTON_CLR_CHARTGRIDLINES = 33155,
    ID_CHECK_CHART_SHOWGRID_X = 32834,
    ID_CHECK_CHART_GRID_SHOWY = 32835,
    ID_COMBO_CHARTDURATION = 33199,
    ID_COMBO_FONTTITLE = 33156,
    ID_SPIN_FONTSIZE_CHARTTITLE = 33158,
    ID_CHECK_CHART_SHOWTITLE = 32833,
    ID_CHECK_CHARTBOLDTITLE = 1137,
    ID_BUTTON_CLR_CHARTTITLE = 33164,
    ID_COMBO_FONTCHARTLEGEND = 33157,
    ID_SPIN_FONTSIZE_CHARTLEGEND = 33159,
    ID_CHECK_CHART_SHOWLEGEND = 33160,
    ID_CHECK_CHARTBOLDLEGEND = 33161,
    ID_BUTTON_CLR_CHARTLEGEND = 33165,
    ID_BUTTON_CHARTLEGEND_TOP = 33196,
    ID_BUTTON_CHARTLEGEND_MIDDLE = 33197,
    ID_BUTTON_CHARTLEGEND_BTM = 33195,
    ID_COMBO_FONT_CHARTSCALE = 33188,
    ID_SPIN_FONTSIZE_CHARTSCALE = 33189,
    ID_CHECK_CHART_SHOWLABELS = 33190,
    ID_CHECK_CHARTBOLDSCALE = 33162,
    ID_BUTTON_CLR_CHARTSCALELBLS = 33192,
    ID_SPIN_PRECISION_CHARTSCALE = 33191,
    ID_MENU_CHART_PROPERTIES = 32823,
    ID_MENU_CHART_UNSUBSCRIBE = 32824,
    ID_MENU_CHART_DELETE = 32825,
    ID_MENU_CHART_PASTE = 33250,
};

// Display-option bits of a chart.
constexpr qint32 kShowScaleLabels = CHART_FLAG_WIDE_LABELS;
constexpr qint32 kShowLegend = CHART_FLAG_LEGEND;

CNodeList& ChartSelection(CSystem& system)
{
    return system.m_listSelectedCharts;
}

// Used for the legend's font settings, which do not call Rescale as the title and scale fonts do.
void NewFonts(CChart& chart)
{
    chart.CreateFonts();
}

// The order matters: Rescale must run with the new fonts already in place.
void NewFontsAndRescale(CChart& chart)
{
    chart.CreateFonts();
    chart.Rescale();
}

class ChartCommands : public CSelectionCommands<CChart>
{
public:
    explicit ChartCommands(CMainFrame& frame) : CSelectionCommands(frame, ChartSelection) {}

    void Register();

private:
    // A font face from the combo into every selected chart.
    void AddFace(int id, QString CChart::*face, void (*after)(CChart&))
    {
        // The id and both pointers are captured by value because the handler runs long after
        // AddFace has returned. The member pointer lets one helper serve the title, legend and
        // scale faces.
        Add(id, [this, id, face, after] {
            const std::optional<RibbonComboItem> item = RibbonCombo(m_frame, id);
            // Either can be absent when the command runs: a combo without an item, or no selection
            // to apply it to.
            if (!item || !Selection())
                return;
            ForEachSelected<CChart>(*Selection(), [&](CChart& c) {
                // Stored before the callback, since CreateFonts takes no arguments and can learn
                // the new face just from the chart.
                c.*face = item->text;
                after(c);
            });
            ModifiedAndRedraw(m_frame);
        });
    }
    // A font size from the edit into every selected chart.
    void AddSize(int id, qint32 CChart::*size, void (*after)(CChart&), CCommandRegistry::UpdateRule update)
    {
        // Works on the system it is handed instead of Selection(). With no chart selected the loop
        // changes nothing and the handler still returns true.
        AddNumber(id, [size, after](CSystem& system, int n) {
            ForEachSelected<CChart>(system.m_listSelectedCharts, [&](CChart& c) {
                c.*size = n;
                after(c);
            });
            return true;
        }, std::move(update));
    }
    void AddLegendPosition(int id, qint32 position)
    {
        // The check mark follows the first selected chart, even if others differ. Its test
        // dereferences First() without a null check, so it may be evaluated only while something
        // is selected.
        Add(id, [this, position] {
            if (!Selection())
                return;
            ForEachSelected<CChart>(*Selection(), [position](CChart& c) { c.m_nLegendPosition = position; });
            ModifiedAndRedraw(m_frame);
        }, EnableAndCheckWhen([this] { return AnySelected(); },
                              [this, position] { return First()->m_nLegendPosition == position; }));
    }
};

void ChartCommands::Register()
{
    // One rule shared by the commands below that need a selection; those given {} pass an empty
    // rule instead.
    const auto anySelected = WhenSelected();

    Add(ID_BUTTON_RESETCHART, [this] {
        if (!Selection())
            return;
        ForEachSelected<CChart>(*Selection(), [](CChart& c) {
            // Reset applies to each selected chart, but rendering is limited to charts already
            // created. Unlike the setting commands, this handler does not mark the document as
            // modified.
            c.Reset();
            if (c.IsCreated())
                c.Render();
        });
        m_frame.View()->RedrawAll();
    }, anySelected);

    AddColour(ID_BUTTON_CLR_CHARTBACKGROUND, [](CChart& c, COLORREF v) { c.m_crBackground = v; },
              "Changing chart background color to %X...", anySelected);
    AddColour(ID_BUTTON_CLR_CHARTPLOTBACKGROUND, [](CChart& c, COLORREF v) { c.m_crPlotBackground = v; },
              "Changing chart plot area color to %X...", anySelected);
    AddColour(ID_BUTTON_CLR_CHARTGRIDLINES, [](CChart& c, COLORREF v) { c.m_crGrid = v; },
              "Changing chart gridline color to %X...", anySelected);
    AddColour(ID_BUTTON_CLR_CHARTTITLE, [](CChart& c, COLORREF v) { c.m_crTitle = v; },
              "Changing chart title color to %X...", {});
    AddColour(ID_BUTTON_CLR_CHARTLEGEND, [](CChart& c, COLORREF v) { c.m_crLegendText = v; },
              "Changing chart legend color to %X...", {});
    AddColour(ID_BUTTON_CLR_CHARTSCALELBLS, [](CChart& c, COLORREF v) { c.m_crAxisText = v; },
              "Changing chart scale color to %X...", anySelected);

    // Despite the grid in their ids, these two switch the time and Y label flags; the gridline
    // colour is a separate command.
    AddToggle(ID_CHECK_CHART_SHOWGRID_X, &CChart::m_bShowTimeLabels);
    AddToggle(ID_CHECK_CHART_GRID_SHOWY, &CChart::m_bShowYLabels);
    AddToggle(ID_CHECK_CHART_SHOWTITLE, &CChart::m_bShowTitle);
    // Weight is part of a font, so the bold toggles pass the same follow-up functions as the face
    // and size commands.
    AddToggle(ID_CHECK_CHARTBOLDTITLE, &CChart::m_bTitleBold, NewFontsAndRescale);
    AddToggle(ID_CHECK_CHARTBOLDLEGEND, &CChart::m_bLegendBold, NewFonts);
    AddToggle(ID_CHECK_CHARTBOLDSCALE, &CChart::m_bAxisBold, NewFontsAndRescale);
    // Legend and scale labels are bits of the shared m_nFlags, so they are toggled by mask to keep
    // the other bits. The scale labels also need the layout calculated again.
    AddBitToggle(ID_CHECK_CHART_SHOWLEGEND, &CChart::m_nFlags, kShowLegend);
    AddBitToggle(ID_CHECK_CHART_SHOWLABELS, &CChart::m_nFlags, kShowScaleLabels,
                 [](CChart& c) { c.CalcLayout(); });

    Add(ID_COMBO_CHARTDURATION, [this] {
        const std::optional<RibbonComboItem> item = RibbonCombo(m_frame, ID_COMBO_CHARTDURATION);
        // Tested from left to right: the item and the system must exist before they are
        // dereferenced, and the redraw happens only if SetChartDuration reports success. It
        // receives the item's index, not its text.
        if (item && FrameSystem(m_frame) && SetChartDuration(*FrameSystem(m_frame), item->index))
            ModifiedAndRedraw(m_frame);
    }, EnableWhen([this] { return First() && First()->m_nKind == CHART_LINE; }));

    AddFace(ID_COMBO_FONTTITLE, &CChart::m_strTitleFace, NewFontsAndRescale);
    AddFace(ID_COMBO_FONTCHARTLEGEND, &CChart::m_strLegendFace, NewFonts);
    AddFace(ID_COMBO_FONT_CHARTSCALE, &CChart::m_strAxisFace, NewFontsAndRescale);
    AddSize(ID_SPIN_FONTSIZE_CHARTTITLE, &CChart::m_nTitleFontSize, NewFontsAndRescale, anySelected);
    AddSize(ID_SPIN_FONTSIZE_CHARTLEGEND, &CChart::m_nLegendFontSize, NewFonts, anySelected);
    AddSize(ID_SPIN_FONTSIZE_CHARTSCALE, &CChart::m_nAxisFontSize, NewFontsAndRescale, {});

    // The numbers are the values stored in m_nLegendPosition: 0 top, 1 middle, 2 bottom.
    AddLegendPosition(ID_BUTTON_CHARTLEGEND_TOP, 0);
    AddLegendPosition(ID_BUTTON_CHARTLEGEND_MIDDLE, 1);
    AddLegendPosition(ID_BUTTON_CHARTLEGEND_BTM, 2);

    AddNumber(ID_SPIN_PRECISION_CHARTSCALE, SetChartDecimals, anySelected);

    Add(ID_MENU_CHART_PROPERTIES, [this] { m_frame.View()->DoProperties(CMainFrameCore::ELEMENT_CHART); });
    Add(ID_MENU_CHART_UNSUBSCRIBE, [this] {
        // No update rule is passed for this command, so the handler itself has to check for a
        // selection.
        if (!AnySelected())
            return;
        UnsubscribeChart(m_frame.Core());
        m_frame.View()->RedrawAll();
    });
    Add(ID_MENU_CHART_DELETE, [this] {
        // The deletion is attempted only with a selection, and the document is marked and rendered
        // only if it succeeds.
        if (AnySelected() && DeleteFirstChart(m_frame.Core())) {
            m_frame.SetDocumentModified();
            m_frame.View()->RenderAndPresent();
        }
    });
    // the chart menu's paste is kept as it is: it does nothing
    Add(ID_MENU_CHART_PASTE, [] {});
}

} // namespace

void RegisterChartCommands(CMainFrame& frame)
{
    CSelectionCommands<CChart>::RegisterFamily<ChartCommands>(frame);
}
