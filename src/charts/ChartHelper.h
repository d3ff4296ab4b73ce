#pragma once
// Base of the object that a chart of a helper kind (thermal view, histogram,
// custom gauge, timeline...) owns and that holds the kind's own model. The kind's
// entry in ChartKinds.h makes, stores and copies it.
//
// Drawing is split in two, as for every element on the canvas:
// - DrawStatic paints what does not move (frame, face, axes, grid, scale, ticks,
//   labels, title) into the chart's cached picture. The chart makes that picture
//   anew only after CChart::InvalidateStatic: call it when a setting, the size, the
//   look or a font changes.
// - DrawDynamic paints what moves (needle, bars, traces, value text, lamps, cursors)
//   over the cached picture, on frames after CChart::MarkChanged: call it (from any
//   thread) when a value or a state the drawing shows changes.
// Both draw in the chart's own coordinates (origin its top-left corner, the
// bitmap's size); printing and picture export call both in one pass.

#include "platform/Geometry.h"

#include <QPoint>
#include <QString>
#include <vector>

class CChart;
class CDataSourceVL;
class CUDPSourceSensorItem;
class QPainter;
struct CompanionIODescriptor;

// One element a chart listens to. The document subscribes the chart to it after a
// load, a paste, a placement from the gallery and a properties OK, the same way each
// time, and every value of it comes back to the chart with the binding's channel.
struct ChartBinding
{
    qint32 sourceId = 0;
    qint32 templateId = 0;    // the template's id in its source
    qint32 element = 0;       // -1 listens to nothing (the binding still names its template)
    qint32 channel = 0;       // the kind's own: which of its inputs the value is for
    // Traces name their template first by external id or name, whichever the source
    // keys its rows by, and by id when that finds none.
    bool byKeyOrName = false;
    qint32 key = 0;
    QString name;

    // One element of a template named by id.
    static ChartBinding Of(qint32 sourceId, qint32 templateId, qint32 element, qint32 channel = 0)
    {
        ChartBinding b;
        b.sourceId = sourceId;
        b.templateId = templateId;
        b.element = element;
        b.channel = channel;
        return b;
    }
};

// The row a bound value arrived in, for kinds that read the elements after it.
class ChartValueRow
{
public:
    // The value of the element n places after the bound one.
    virtual double After(int n) = 0;

protected:
    ~ChartValueRow() = default;
};

// One entry of the menu a helper offers on a right click over its chart.
struct ChartMenuItem
{
    int id = 0;   // handed back to OnMenuCommand
    QString text;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool separator = false;   // a separator line; the other fields are unused
};

class CChartHelper
{
public:
    CChartHelper() = default;
    virtual ~CChartHelper() = default;
    CChartHelper(const CChartHelper&) = delete;
    CChartHelper& operator=(const CChartHelper&) = delete;

    // Called by CChart::Reset when a run starts, for the kinds whose helper keeps a
    // position in its data.
    virtual void ResetRun() {}
    // Lays the kind out in the chart's bitmap rectangle (0, 0, width, height); called
    // by CChart::Resize.
    virtual void LayoutIn(const RECT& /*bitmap*/) {}
    // The kind's own plot rectangle, after CChart::CalcLayout laid out a plain chart's
    // (header: the title band's height).
    virtual void AdjustLayout(int /*header*/) {}
    // The chart's fonts were made anew.
    virtual void OnFontsChanged() {}

    // What the kind listens to, in the order it is bound.
    virtual std::vector<ChartBinding> Bindings() const { return {}; }
    // A binding was looked up: entry and item are null where the source or the
    // template is gone. Called under the model lock, before the chart subscribes.
    virtual void OnBound(const ChartBinding& /*binding*/, CDataSourceVL* /*entry*/, CUDPSourceSensorItem* /*item*/) {}
    // After the document bound the chart and its view (load, paste, gallery, properties).
    virtual void AfterBind() {}
    // A source or a template goes: pointers to it are forgotten (either may be null).
    virtual void Forget(const CDataSourceVL* /*entry*/, const CUDPSourceSensorItem* /*item*/) {}
    // A copy from another project names a source id this one lacks: the id is dropped,
    // so that nothing shows it until the chart is bound here.
    virtual void ForgetSourceId(qint32 /*sourceId*/) {}
    // A value of a bound element (under the model lock, on a receiving thread); false
    // when the kind does nothing with it, so that the chart is not drawn again for it.
    virtual bool OnValue(int /*channel*/, double /*value*/, ChartValueRow& /*row*/) { return false; }

    // One step of demo mode; false: the chart's demo traces take the step.
    virtual bool DemoStep(quint32 /*tick*/) { return false; }
    // Demo mode starts again; false: the chart's demo traces are emptied.
    virtual bool ResetDemo() { return false; }

    // The companion program's input the kind shows (0: none), and the descriptor
    // found for it; true when the link changed (the chart's picture shows it).
    virtual qint32 CompanionInputId() const { return 0; }
    virtual bool LinkCompanionInput(CompanionIODescriptor* /*descriptor*/) { return false; }

    // How the canvas keeps the kind: drawn over what lies behind it (a round or
    // irregular helper); kept as a picture and a moving layer; the selection drawn
    // over the helper; and whether Render paints the chart's own bitmap.
    virtual bool DrawsOverCanvas() const { return false; }
    virtual bool KeptAsPicture() const { return DrawsOverCanvas(); }
    virtual bool SelectionOverHelper() const { return DrawsOverCanvas(); }
    virtual bool RendersBitmap() const { return true; }

    virtual void DrawStatic(QPainter& /*painter*/) {}
    virtual void DrawDynamic(QPainter& /*painter*/) {}
    // The whole chart in one pass: what does not move, then what moves.
    virtual void DrawInto(QPainter& painter)
    {
        DrawStatic(painter);
        DrawDynamic(painter);
    }
    // What a kind draws on the canvas around its chart (a title or labels placed
    // beside it), split the same way; origin: the chart's top-left corner on that
    // canvas. DrawStaticOnCanvas joins the chart's cached picture on the canvas, which
    // measures how far it reaches; DrawDynamicOnCanvas follows DrawDynamic each frame
    // and stays within the chart (the canvas repaints no more than that).
    virtual void DrawStaticOnCanvas(QPainter& /*canvas*/, const QPoint& /*origin*/) {}
    virtual void DrawDynamicOnCanvas(QPainter& /*canvas*/, const QPoint& /*origin*/) {}
    // Both, after the chart's picture was copied onto a canvas.
    void DrawOnCanvas(QPainter& canvas, const QPoint& origin)
    {
        DrawStaticOnCanvas(canvas, origin);
        DrawDynamicOnCanvas(canvas, origin);
    }

    // Mouse on the canvas, in the chart's own coordinates; flags as the view's mouse
    // messages carry them (MK_LBUTTON 0x1, MK_RBUTTON 0x2, MK_SHIFT 0x4, MK_CONTROL
    // 0x8). True when the helper took the event: the view then neither selects nor
    // drags the chart, and draws the canvas anew.
    // A helper that took the press receives the moves with the button held and the
    // release, wherever the pointer goes; moves without a button (hover) go to the
    // helper of the chart under the pointer, and OnMouseLeave when it leaves.
    virtual bool OnMouseDown(const QPoint& /*at*/, unsigned /*flags*/) { return false; }
    virtual bool OnMouseMove(const QPoint& /*at*/, unsigned /*flags*/) { return false; }   // buttons or none (hover)
    virtual bool OnMouseUp(const QPoint& /*at*/, unsigned /*flags*/) { return false; }
    // False lets the view open the chart's properties.
    virtual bool OnDoubleClick(const QPoint& /*at*/, unsigned /*flags*/) { return false; }
    // delta as the wheel reports it, 120 a notch, positive away from the user.
    virtual bool OnWheel(const QPoint& /*at*/, int /*delta*/, unsigned /*flags*/) { return false; }
    // The pointer left the chart (hover highlights end).
    virtual void OnMouseLeave() {}

    // The menu of a right click at a point; empty: the view shows the chart's usual menu.
    virtual std::vector<ChartMenuItem> ContextMenuAt(const QPoint& /*at*/) { return {}; }
    // The entry chosen from that menu, with the point of the right click.
    virtual void OnMenuCommand(int /*id*/, const QPoint& /*at*/) {}

    // What the workspace should open for this chart after an event the helper took
    // (a dialog, a file chooser): the helper cannot show windows itself. The view
    // takes the request after each forwarded event and hands a non-zero one to the
    // kind's entry in the properties dispatch (OpenChartRequest).
    int TakeRequest()
    {
        const int request = m_nRequest;
        m_nRequest = 0;
        return request;
    }
    void Request(int request) { m_nRequest = request; }

    CChart* m_pChart = nullptr;   // back pointer, set by the chart that owns the helper

private:
    int m_nRequest = 0;
};
