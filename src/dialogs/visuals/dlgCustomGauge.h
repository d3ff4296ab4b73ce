#pragma once
// "Custom Gauge Properties", the custom gauge designer. It edits a working chart
// with a gauge of its own, copied from the edited chart's gauge at the start, and
// shows it animated in a preview (20 frames a second). The edited chart changes
// only on OK: its name and name flag here, its gauge, size and binding through
// EditCustomGaugeProperties. Cancel changes nothing.
//
// Typed boxes (CMyEdit) are applied with Enter through the box changed last; a
// value out of bounds is not applied and the box shows the gauge's value again.
// A range-arc row is the exception: its four boxes are kept as typed, go into the
// gauge as soon as they make a valid row, and the hint under the rows says what
// keeps a row from being valid.
// Spin arrows add or take one step and ignore a result out of bounds.

#include "charts/Chart.h"
#include "platform/Color.h"
#include "dialogs/visuals/MyEdit.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QTimer>

class CChartCustomGauge;
class CGaugeTextItem;
class CMainFrameCore;
class CSpinArrows;
class CSystem;
class QLabel;
class QLineEdit;

namespace Ui {
class dlgCustomGauge;
}

class CdlgCustomGauge : public QDialog, public CMyEditOwner
{
    Q_OBJECT
public:
    static constexpr COLORREF kPreviewBackground = 0xC69D6E;
    static constexpr int kMinDiameter = 20;
    static constexpr int kMaxDiameter = 1920;

    // core: the data sources "Data Source..." offers (null: the button does nothing).
    CdlgCustomGauge(CChart& edited, CSystem* system, CMainFrameCore* core, QWidget* parent = nullptr);
    ~CdlgCustomGauge() override;

    // The working gauge (null when it could not be made) and chart.
    CChartCustomGauge* WorkingGauge() const;
    const CChart& WorkingChart() const { return m_working; }
    int Diameter() const { return m_rcWorking.Width(); }
    CGaugeTextItem* SelectedTextItem() const { return m_pSelectedText; }
    int LastChangedBox() const { return m_nLastChanged; }

    // The gauge as the preview draws it over the preview background: the gauge's
    // square and whatever text items reach past it (PreviewBox, in gauge pixels).
    const QImage& PreviewBitmap() const
    {
        EnsurePreview();
        return m_previewBitmap;
    }
    QRect PreviewBox() const
    {
        EnsurePreview();
        return m_previewBox;
    }
    // Gauge pixels of a point of the preview control, and the preview point of the
    // middle of a gauge pixel.
    QPoint ToGauge(const QPoint& at) const;
    QPointF FromGauge(const QPoint& g) const;
    // Where the preview bitmap is drawn in the preview control: scaled to fit inside its frame.
    QRectF PreviewTarget() const;

    // CMyEditOwner
    void SetLastChangedBox(int id) override { m_nLastChanged = id; }
    void UpdateControls() override;
    // Something of the gauge changed: the still part of the preview is drawn anew.
    void UpdateGaugePreview() override;

    void FillTextItemList();
    void ApplyValueRange();
    // Makes the working gauge d x d. Returns 0.
    int SetGaugeSize(int d);
    // Enter: applies the box changed last. True when the key is consumed.
    bool ApplyEnter();
    // Leaving a typed box (Tab, a click elsewhere) does what Enter does: what was typed
    // is kept when Enter would take it, else the box shows the gauge's value again.
    void CommitTypedBox();
    // The picture chooser's filter: the label as the user knows it, then the kinds it names.
    static QString PictureFilter();
    // "Export Face...": asks for a path, then writes the face (no needle, no value).
    void ExportFace();
    // The face alone, d x d over the preview background, written to the path in the
    // format its extension names. False when nothing was written.
    bool WriteFace(const QString& path);

public Q_SLOTS:
    void accept() override;
    void reject() override;
    // Opens centred over the window it belongs to (else the screen), the same place every time.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Start();
    void ScrollBodyOnSmallScreens();
    void ConnectControls();
    void ConnectTypeAndRange();
    void ConnectBackground();
    void ConnectTicks();
    void ConnectValueAndNeedle();
    void ConnectArcs();
    void ConnectText();
    void SetEnables(CChartCustomGauge& gauge);
    void FillArcRows(CChartCustomGauge& gauge);
    // A range-arc row as typed: empty when valid (the values filled in), else what is wrong.
    QString ReadArcRow(int n, double& start, double& stop, int& width, int& radius) const;
    // The row goes into the gauge when valid; else it stays as typed and the hint says why.
    bool EditArcRow(int n);
    // A spin of a row kept as typed steps the typed value.
    bool StepTypedArcBox(int n, int column, int direction, int lo, int hi);
    void ShowArcHint();
    QRect PreviewBoxFor(CChartCustomGauge* gauge) const;
    // Draws what is due: after a change the still part of the gauge and what moves over
    // it; after a tick of the preview's clock only what moves, over the kept still part.
    void EnsurePreview() const;
    void OnTimer();
    // Mouse on the preview (gauge pixels).
    void PressPreview(const QPoint& at);
    bool DoubleClickPreview(const QPoint& at);
    void DragPreview(const QPoint& at);
    // Every text item under the point becomes the selected one; the last in the list wins.
    bool HitTextItems(CChartCustomGauge& gauge, const QPoint& g, bool repaintEach);
    void PaintPreview(QWidget& control);
    void BrowseFaceImage();
    void ChooseTickLabelFont();
    void ChooseValueFont();
    void ChooseTextItemFont();
    void ChooseDataSource();
    int IntegerRadius() const;
    void Repaint() { UpdateGaugePreview(); }

    CChart m_working;
    CChart* m_pEdited;
    CSystem* m_pSystem;
    CMainFrameCore* m_pCore;
    RECT m_rcWorking;
    float m_fAspect = 0.0f;
    CGaugeTextItem* m_pSelectedText = nullptr;
    QPoint m_dragOffset;
    int m_nLastChanged = 0;
    COLORREF m_crPreviewBackground = kPreviewBackground;
    QFont m_previewFont;
    mutable QImage m_previewStill;
    mutable QImage m_previewBitmap;
    mutable QRect m_previewBox;
    mutable bool m_bStillStale = true;
    mutable bool m_bMovingStale = true;
    // while a text item is dragged the preview keeps its scale
    bool m_bDragging = false;
    bool m_arcTyped[4] = {};
    QLabel* m_pArcHint = nullptr;
    QTimer m_timer;
    QWidget* m_pPreview = nullptr;
    Ui::dlgCustomGauge* m_ui;
};

// The properties command for a custom gauge chart: the designer, then on OK the
// edited chart takes the working gauge, its diameter and its binding. True on OK.
bool EditCustomGaugeProperties(QWidget* parent, CMainFrameCore& core, CChart& chart);
