#pragma once
// The ranged-value window's dialog. It edits a settings record and a working copy
// of the window's threshold set; both reach the window only on OK.

#include "drawing/FontSet.h"
#include "display/GaugeThresholds.h"
#include "dialogs/display/InputWindowDialogBase.h"

#include <QImage>

namespace Ui {
class dlgPropsThresholdGauge;
} // namespace Ui

class CdlgPropsThresholdGauge : public CInputWindowDialogBase
{
    Q_OBJECT
public:
    static constexpr int kPreviewWidth = 480;
    static constexpr int kPreviewHeight = 150;

    // thresholds: the set the working copy starts from.
    CdlgPropsThresholdGauge(CUDPGauge& window, const CGaugeProperties& settings, const CGaugeThreshold& thresholds,
                            bool transparent, CFrameLinks& frame, QWidget* parent = nullptr);
    ~CdlgPropsThresholdGauge() override;

    // Adds a threshold unless one lies too close; true when added.
    bool AddThreshold(double value);
    // The preview as last drawn.
    const QImage& Preview() const { return m_preview; }
    // A press on the preview at (x, y) of its own coordinates; the range hit, or null.
    CRange* PressPreview(int x, int y);

    CGaugeThreshold m_working;
    bool m_bTransparent;

public Q_SLOTS:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rebuild();
    void FillThresholds();
    void FillRanges();
    void RefreshControls();
    void DrawPreview();
    void EditRange(CRange* range);

    CSourceChain* m_pChain;
    CFontSet m_fonts;
    QImage m_preview;
    qint32 m_nSelectedThreshold = 0;
    qint32 m_nSelectedRange = 0;
    Ui::dlgPropsThresholdGauge* m_ui;
};
