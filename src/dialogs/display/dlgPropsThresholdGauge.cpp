/*
 * Runs the properties dialog of the ranged-value window on copies of its own: the settings in
 * m_record, the threshold set in m_working and the transparency flag. A threshold added, changed
 * or removed leads to Rebuild, which derives the ranges and preview segments again and refreshes
 * both lists and the picture. The range list and the picture share one selected range id, so a
 * press on the picture marks the row of that range and a chosen row marks the range in the
 * picture. EditRangedWindowProperties runs the dialog and copies the three results back after OK.
 */
#include "dialogs/display/dlgPropsThresholdGauge.h"

#include "dialogs/display/dlgRange.h"
#include "dialogs/display/dlgThreshold.h"
#include "dialogs/display/PropertyChecks.h"
#include "dialogs/display/PropertyDialogs.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "links/FrameLinks.h"
#include "model/ModelLock.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"

#include "ui_dlgPropsThresholdGauge.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

CdlgPropsThresholdGauge::CdlgPropsThresholdGauge(CUDPGauge& window, const CGaugeProperties& settings,
                                                 const CGaugeThreshold& thresholds, bool transparent,
                                                 CFrameLinks& frame, QWidget* parent)
    : CInputWindowDialogBase(window, settings, frame, parent), m_bTransparent(transparent),
      m_ui(new Ui::dlgPropsThresholdGauge)
{
    m_ui->setupUi(this);
    m_fonts.CreateFonts();
    // The label gets the exact size of the image, so the mouse positions in eventFilter can go to
    // the hit test without conversion.
    m_ui->c1170->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_ui->c1170->installEventFilter(this);
    m_working.CopyFrom(&thresholds);
    FillThresholds();
    FillRanges();
    // The segments are laid out before the first DrawPreview below, which paints from their
    // rectangles.
    m_working.LayoutPreview(RECT{0, 0, kPreviewWidth, kPreviewHeight});
    m_ui->c1001->setText(m_record.m_strTitle);
    m_ui->c1110->setChecked(m_record.m_bShowTitle);
    m_ui->c1147->setChecked(m_record.m_bShowSensorId);
    m_ui->c1040->setChecked(m_record.m_bShowSensorName);
    m_ui->c1173->setChecked(m_bTransparent);
    m_pChain = new CSourceChain(m_frame.m_dataSourceMgr, m_ui->c405, m_ui->c402, m_ui->c1004, this);
    m_pChain->Load(m_record.m_nSourceId, m_record.m_nSensorItemId, m_record.m_nElement);
    FollowChain(*m_pChain);
    // an element chosen brings its limits (the thresholds decide the scale after OK)
    FollowElement(*m_pChain, m_ui->c1004, true);
    RefreshControls();
    DrawPreview();

    connect(m_ui->c1173, &QCheckBox::clicked, this, [this](bool on) { m_bTransparent = on; });
    const auto radio = [this](QRadioButton* button, bool& flag, bool value) {
        // flag refers to a member of m_working, so capturing it by reference stays valid after
        // this helper returns and for as long as the dialog lives.
        connect(button, &QRadioButton::clicked, this, [this, &flag, value] {
            flag = value;
            RefreshControls();
        });
    };
    radio(m_ui->c520, m_working.m_bShowActualValue, false);
    radio(m_ui->c521, m_working.m_bShowActualValue, true);
    radio(m_ui->c522, m_working.m_bColorText, true);
    radio(m_ui->c523, m_working.m_bColorText, false);
    connect(m_ui->c401, &QPushButton::clicked, this, [this] {
        CdlgThreshold dialog(0.0, this);
        if (dialog.exec() == QDialog::Accepted)
            AddThreshold(dialog.m_dValue);
    });
    connect(m_ui->c422, &QPushButton::clicked, this, [this] {
        auto* t = m_working.m_thresholds.FindAs<CThreshold>(m_nSelectedThreshold);
        if (t) {
            CdlgThreshold dialog(t->m_dValue, this);
            if (dialog.exec() == QDialog::Accepted) {
                // A changed value can move the threshold to another place, so the set is sorted
                // and its ranges are derived anew. The selection survives this because it is kept
                // as an id, not as a row.
                t->m_dValue = dialog.m_dValue;
                Rebuild();
                return;
            }
        }
        RefreshControls();
    });
    connect(m_ui->c423, &QPushButton::clicked, this, [this] {
        if (auto* t = m_working.m_thresholds.FindAs<CThreshold>(m_nSelectedThreshold)) {
            // The threshold leaves the list before it is deleted, so the list never holds a dead
            // pointer, and the id is cleared before Rebuild looks for a row to mark.
            m_working.m_thresholds.Remove(t);
            delete t;
            m_nSelectedThreshold = 0;
            Rebuild();
        }
        m_nSelectedThreshold = 0;
        FillThresholds();
        FillRanges();
        RefreshControls();
        DrawPreview();
    });
    connect(m_ui->c1168, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing and filling the list also changes its current row. Those changes are not the
        // user's and must not overwrite the selected id.
        if (m_bFilling)
            return;
        auto* t = m_working.m_thresholds.AtAs<CThreshold>(row);
        m_nSelectedThreshold = t ? t->id : 0;
        DrawPreview();
        FillRanges();
    });
    connect(m_ui->c1169, &QListWidget::currentRowChanged, this, [this](int row) {
        // Without this check the FillRanges at the end of the handler would enter the handler
        // again through its own row changes.
        if (m_bFilling)
            return;
        if (auto* r = m_working.m_ranges.AtAs<CRange>(row)) {
            m_working.SelectRange(r, true, true);
            m_nSelectedRange = r->id;
        }
        DrawPreview();
        FillRanges();
    });
    connect(m_ui->c424, &QPushButton::clicked, this,
            [this] { EditRange(m_working.m_ranges.AtAs<CRange>(m_ui->c1169->currentRow())); });
    BindHelp(m_ui->c1210, QStringLiteral("vl_help_component_threshold"));
    BindButtons(m_ui->c1, m_ui->c2);
}

CdlgPropsThresholdGauge::~CdlgPropsThresholdGauge()
{
    delete m_ui;
}

bool CdlgPropsThresholdGauge::AddThreshold(double value)
{
    // A refused value returns before anything has changed, so the lists and the picture stay as
    // they are.
    if (PropertyChecks::IsThresholdTooClose(m_working, value))
        return false;
    m_working.AddThreshold(value);
    Rebuild();
    return true;
}

void CdlgPropsThresholdGauge::Rebuild()
{
    // The order matters: the ranges are built on the sorted thresholds, the layout needs the
    // finished ranges, and the lists and picture show the result.
    m_working.Sort();
    m_working.BuildRanges();
    m_working.AlternateColors();
    m_working.LayoutPreview(RECT{0, 0, kPreviewWidth, kPreviewHeight});
    FillThresholds();
    FillRanges();
    RefreshControls();
    DrawPreview();
}

void CdlgPropsThresholdGauge::FillThresholds()
{
    m_bFilling = true;
    m_ui->c1168->clear();
    for (const CThreshold* t : m_working.m_thresholds.Items<CThreshold>()) {
        m_ui->c1168->addItem(vx::Format("%0.2f", t->m_dValue));
        // The row is found by id, since its number may differ after sorting; an id of 0 stands for
        // no selection.
        if (t->id == m_nSelectedThreshold)
            m_ui->c1168->setCurrentRow(m_ui->c1168->count() - 1);
    }
    m_bFilling = false;
}

void CdlgPropsThresholdGauge::FillRanges()
{
    m_bFilling = true;
    m_ui->c1169->clear();
    for (const CRange* r : m_working.m_ranges.Items<CRange>()) {
        m_ui->c1169->addItem(r->m_strName);
        if (r->id == m_nSelectedRange)
            m_ui->c1169->setCurrentRow(m_ui->c1169->count() - 1);
    }
    m_bFilling = false;
}

void CdlgPropsThresholdGauge::RefreshControls()
{
    m_ui->c520->setChecked(!m_working.m_bShowActualValue);
    m_ui->c521->setChecked(m_working.m_bShowActualValue);
    m_ui->c522->setChecked(m_working.m_bColorText);
    m_ui->c523->setChecked(!m_working.m_bColorText);
}

void CdlgPropsThresholdGauge::DrawPreview()
{
    const int W = kPreviewWidth;
    const int H = kPreviewHeight;
    m_preview = QImage(W, H, QImage::Format_RGB32);
    m_preview.fill(Qt::white);
    QPainter p(&m_preview);
    p.setPen(Qt::black);
    // With a one pixel pen drawRect covers one pixel more than the width and height given, so
    // minus one keeps the frame inside the 480 by 150 image.
    p.drawRect(0, 0, W - 1, H - 1);
    for (const CThresholdSegment* s : m_working.m_segments.Items<CThresholdSegment>()) {
        // A segment shares the id of its range, which holds the colour, name and selected flag. A
        // segment without a range is left out.
        const CRange* range = m_working.m_ranges.FindAs<CRange>(s->id);
        if (!range)
            continue;
        RECT rc = s->m_rcPreview;
        // The middle is taken before left moves by one below: a segment from 100 to 200 has its
        // middle at 150 and its name at x 142.
        const int m = (rc.left + rc.right) / 2;
        p.fillRect(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top), vx::ToQColor(range->m_crColor));
        rc.left += 1;
        rc.top += 1;
        if (range->m_bSelected) {
            // Saving and restoring keeps the thick pen away from the name and the axis drawn
            // afterwards.
            p.save();
            p.setPen(QPen(vx::ToQColor(0x00FFFF), 3));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top));
            p.restore();
        }
        CFontSet::DrawVerticalText(p, m_fonts.Font(CFontSet::FONT_11_VERTICAL), m - 8, rc.bottom - 36, range->m_strName);
    }
    p.setFont(m_fonts.Font(CFontSet::FONT_12));
    // With a height of 150 the axis lies at y 115, the threshold marks run from 105 to 125 and the
    // values stand below them from 130.
    p.drawLine(2, H - 35, W - 2, H - 35);
    p.setPen(QPen(vx::ToQColor(0x5C5C5C), 3, Qt::SolidLine, Qt::FlatCap));
    for (const CThreshold* t : m_working.m_thresholds.Items<CThreshold>()) {
        const int x = t->m_nPreviewX;
        p.drawLine(x - 1, H - 45, x - 1, H - 25);
        // The box is 40 wide and starts 21 left of x, which centres the value under the mark at x
        // - 1.
        p.drawText(QRect(x - 21, H - 20, 40, 16), Qt::AlignCenter, vx::Format("%0.2f", t->m_dValue));
    }
    // Dark lines at the top and left and white ones at the right and bottom replace the black
    // frame, for a sunken edge.
    p.setPen(vx::ToQColor(0x5C5C5C));
    p.drawLine(0, 0, W - 1, 0);
    p.drawLine(0, 0, 0, H - 1);
    p.setPen(Qt::white);
    p.drawLine(W - 1, 0, W - 1, H - 1);
    p.drawLine(0, H - 1, W - 1, H - 1);
    p.setPen(Qt::black);
    p.setFont(m_fonts.Font(CFontSet::FONT_12_BOLD));
    p.drawText(QRect(0, 3, W, H - 3), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("%1 - Thresholds and Associated Ranges").arg(m_window.m_strSensorName));
    p.end();
    m_ui->c1170->setPixmap(QPixmap::fromImage(m_preview));
}

// The segment hit leads by its id to the range, which becomes the selected one in picture and
// list. A press that hits no range returns null and leaves the earlier selection alone.
CRange* CdlgPropsThresholdGauge::PressPreview(int x, int y)
{
    const CThresholdSegment* s = m_working.HitTestSegment(x, y);
    CRange* range = s ? m_working.m_ranges.FindAs<CRange>(s->id) : nullptr;
    if (s)
        qCDebug(lcDisplay, "%s Segment Hit! pt = %d, %d", qPrintable(s->m_strText), x, y);
    else
        qCDebug(lcDisplay, "pt = %d, %d", x, y);
    if (range) {
        m_working.SelectRange(range, true, true);
        m_nSelectedRange = range->id;
        DrawPreview();
        FillRanges();
    }
    return range;
}

void CdlgPropsThresholdGauge::EditRange(CRange* range)
{
    if (!range)
        return;
    CdlgRange dialog(*range, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only name and colour come back. The thresholds have not changed, so the ranges need no
    // Rebuild, just a new picture and list.
    range->m_strName = dialog.m_range.m_strName;
    range->m_crColor = dialog.m_range.m_crColor;
    DrawPreview();
    FillRanges();
}

bool CdlgPropsThresholdGauge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->c1170) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Qt sends a plain press before the double click, so a double click selects the range
            // twice and then edits it; EditRange ignores a null range.
            CRange* range = PressPreview(at.x(), at.y());
            if (event->type() == QEvent::MouseButtonDblClick)
                EditRange(range);
            return true;
        }
    }
    return CInputWindowDialogBase::eventFilter(watched, event);
}

void CdlgPropsThresholdGauge::accept()
{
    // The title and the boxes are read only now, while m_working and m_bTransparent were kept up
    // to date by their handlers.
    m_record.m_strTitle = m_ui->c1001->text();
    m_record.m_bShowTitle = m_ui->c1110->isChecked();
    m_record.m_bShowSensorName = m_ui->c1040->isChecked();
    m_record.m_bShowSensorId = m_ui->c1147->isChecked();
    QDialog::accept();
}

bool EditRangedWindowProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings,
                                CGaugeThreshold& thresholds, bool& transparent)
{
    CdlgPropsThresholdGauge dialog(window, settings, thresholds, transparent, core, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog worked on copies, so after Cancel the caller's three values are still the ones it
    // passed in.
    settings = dialog.m_record;
    thresholds.CopyFrom(&dialog.m_working);
    transparent = dialog.m_bTransparent;
    return true;
}
