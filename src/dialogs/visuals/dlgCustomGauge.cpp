/*
 * Designs a custom gauge on a private working chart. Start copies the edited gauge into m_working,
 * edits change that copy, and EditCustomGaugeProperties copies it back after OK; only the title,
 * its switch and the companion id are written earlier, in accept(). Typed text is tracked by
 * m_nLastChanged and applied by ApplyEnter, whether through Enter, a lost focus or a click
 * elsewhere. The preview keeps a still picture and a second one with the moving parts drawn over
 * it; edits and the timer mark them stale and EnsurePreview redraws what is needed. Mouse
 * positions reach the gauge through ToGauge.
 */
#include "dialogs/visuals/dlgCustomGauge.h"

#include "charts/ChartKinds.h"
#include "dialogs/charts/dlgPropsChartStretch.h"
#include "display/GaugeTextItem.h"
#include "dialogs/display/DialogKit.h"
#include "document/MainFrameCore.h"
#include "document/PropertiesApply.h"
#include "links/DataSourceMgr.h"
#include "model/ModelLock.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"
#include "visuals/ChartCustomGauge.h"
#include "dialogs/visuals/dlgChooseDataSource.h"
#include "dialogs/visuals/dlgCustomGaugeKit.h"

#include "ui_dlgCustomGauge.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <numbers>

using vx::gaugedesigner::kArcBoxes;
using vx::gaugedesigner::TurnScale;

namespace {

constexpr int kTimerMs = 50;
constexpr int kPreviewSide = 340;
// A gauge that never ran in demo mode has no period of its own yet.
constexpr int kDefaultDemoPeriod = 100;

// Cuts toward zero instead of rounding: 12.9 shows as 12 and -12.9 as -12.
QString Int(double v)
{
    return QString::number(qint64(std::trunc(v)));
}

// A font dialog's choice as the font description the gauge keeps; what the dialog
// does not choose is taken from base.
LogFontRecord LogFontOf(const QFont& font, LogFontRecord base)
{
    // A negative height in a Windows font description means character height in pixels, so 12
    // pixels becomes -12. The font must be sized in pixels: Qt returns -1 from pixelSize() for one
    // sized in points.
    base.lfHeight = -font.pixelSize();
    // Two weights survive the conversion: DemiBold and Black both become 700, Light and Normal
    // both 400.
    base.lfWeight = font.weight() > QFont::Normal ? 700 : 400;
    base.lfItalic = font.italic() ? 1 : 0;
    base.lfOutPrecision = 3;
    base.lfClipPrecision = 2;
    base.lfQuality = 4;
    base.lfPitchAndFamily = 0x22;
    base.SetFaceName(font.family());
    return base;
}

QFont FontOf(const QString& face, int pixels, bool bold, bool italic)
{
    QFont font(face);
    // Qt accepts only sizes above zero here, so a stored size of 0 or less becomes 1.
    font.setPixelSize(qMax(1, pixels));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

} // namespace

// ---------------------------------------------------------------- start and end

CdlgCustomGauge::CdlgCustomGauge(CChart& edited, CSystem* system, CMainFrameCore* core, QWidget* parent)
    : QDialog(parent), m_pEdited(&edited), m_pSystem(system), m_pCore(core), m_ui(new Ui::dlgCustomGauge)
{
    m_ui->setupUi(this);
    m_pPreview = m_ui->c1227;
    // square, so the gauge scaled to the preview's width shows whole
    m_pPreview->setFixedSize(kPreviewSide, kPreviewSide);
    m_ui->c1001->setMaximumWidth(QWIDGETSIZE_MAX);
    ScrollBodyOnSmallScreens();
    m_pPreview->setAttribute(Qt::WA_OpaquePaintEvent);
    m_pPreview->setMouseTracking(false);
    m_pArcHint = m_ui->arcHint;
    for (CMyEdit* box : findChildren<CMyEdit*>()) {
        box->SetOwner(this);
        // left with Tab (or another box taking the focus): as Enter
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            // Only the box edited last is applied. The signal also comes from boxes that were
            // merely passed through with Tab, and those must not set off another box's text.
            if (m_nLastChanged == box->ControlId())
                CommitTypedBox();
        });
    }
    // Enter is looked at before any control sees it
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Runs before ConnectControls, so filling the controls does not come back through its handlers
    // as edits, and before the timer, so the first tick finds a gauge already set up.
    Start();
    ConnectControls();
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &CdlgCustomGauge::OnTimer);
    m_timer.start();
}

void CdlgCustomGauge::ScrollBodyOnSmallScreens()
{
    // The designer is about 1,500 pixels wide: on a smaller screen its settings
    // scroll, and OK and Cancel stay in view below them.
    const QSize natural = sizeHint();
    auto* outer = qobject_cast<QBoxLayout*>(layout());
    // The last item is taken to be the button row and stays outside the scroll area. With fewer
    // than two items there is nothing to put above it.
    if (!outer || outer->count() < 2)
        return;
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    while (outer->count() > 1) {   // all but the button row
        QLayoutItem* item = outer->takeAt(0);
        // takeAt hands the item over to this loop. A nested layout is itself the item and moves on
        // whole; a widget's item is only a wrapper, deleted because addWidget makes a new one; a
        // spacer is passed on as it is. The widget pointer is read before its wrapper goes.
        if (QLayout* inner = item->layout()) {
            bodyLayout->addLayout(inner);
        } else if (QWidget* widget = item->widget()) {
            delete item;
            bodyLayout->addWidget(widget);
        } else {
            bodyLayout->addItem(item);
        }
    }
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("designerBody"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(body);
    // The stretch of 1 gives spare height to the scroll area, not to the button row.
    outer->insertWidget(0, scroller, 1);
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    // room for the window's frame and title
    const QSize room = shown ? shown->availableGeometry().size() - QSize(16, 48) : natural;
    // a scroll bar one way takes room the other way
    QSize size = natural;
    // Suppose the bar is 17 pixels, the room 1350 x 720 and the natural size 1500 x 600. The width
    // does not fit, so the height grows to 617 for the horizontal bar, and boundedTo cuts the
    // window to 1350 x 617. Without the extra 17 the bar would cover the last rows and force a
    // vertical bar too.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (size.width() > room.width())
        size.rheight() += bar;
    if (size.height() > room.height())
        size.rwidth() += bar;
    resize(size.boundedTo(room));
}

CdlgCustomGauge::~CdlgCustomGauge()
{
    m_timer.stop();
    delete m_ui;
}

CChartCustomGauge* CdlgCustomGauge::WorkingGauge() const
{
    return m_working.HelperAs<CChartCustomGauge>();
}

int CdlgCustomGauge::IntegerRadius() const
{
    // Cut to whole pixels, so 99.7 gives 99, and 0 without a gauge. ApplyEnter uses twice this
    // value as the limit for text positions.
    const CChartCustomGauge* gauge = WorkingGauge();
    return gauge ? int(gauge->m_fGaugeRadius) : 0;
}

void CdlgCustomGauge::Start()
{
    m_previewFont = FontOf(QStringLiteral("Arial"), 12, true, false);
    m_crPreviewBackground = kPreviewBackground;
    // The diameter comes from the edited chart's width alone; its height plays no part, since the
    // working area is a square.
    SetGaugeSize(m_pEdited->m_rcChart.Width());
    m_working.SetKind(CHART_CUSTOMGAUGE);
    m_working.CreateCustomGauge();
    CChartCustomGauge* gauge = WorkingGauge();
    const CChartCustomGauge* source = m_pEdited->HelperAs<CChartCustomGauge>();
    if (gauge && source) {
        m_ui->c1005->setText(QString::number(source->m_nCompanionInputId));
        m_working.Create(nullptr, m_pSystem, m_rcWorking);
        m_working.m_strTitle = m_pEdited->m_strTitle;
        m_working.m_bShowTitle = m_pEdited->m_bShowTitle;
        m_working.m_rcChart = m_rcWorking;
        // The copy comes first, so that the layout, the scale arc and the range are worked out on
        // the copied design and are not overwritten by it. The value is then set to the minimum,
        // where the preview starts whatever the edited gauge is reading.
        gauge->CopyFrom(*source);
        gauge->Layout(m_rcWorking);
        m_working.SetRange(0.0, 360.0, 10.0, 5.0);
        gauge->SetScaleArc(source->m_dScaleStart, source->m_dScaleEnd);
        gauge->SetRange(source->m_dMinimum, source->m_dMaximum);
        gauge->SetValue(gauge->m_dMinimum);
        m_working.MoveTo(0, 0);
        m_working.UpdateFrameRects();
        m_working.Resize();
        m_working.Render();
    }
    m_ui->c1346->SetColor(m_crPreviewBackground);
    if (gauge)
        UpdateControls();
    UpdateGaugePreview();
}

void CdlgCustomGauge::accept()
{
    // Read from the controls and not from m_working, so a title typed without Enter still counts.
    m_pEdited->m_strTitle = m_ui->c1001->text();
    m_pEdited->m_bShowTitle = m_ui->c415->isChecked();
    if (auto* edited = m_pEdited->HelperAs<CChartCustomGauge>()) {
        // Parsed before the lock is taken, so the lock covers just the assignments. Both gauges
        // get the id, so they agree when the working gauge is copied over the edited one after the
        // dialog closes.
        const qint32 id = vx::LeadingInt(m_ui->c1005->text());
        vx::ModelLocker lock(vx::ModelLock());
        edited->m_nCompanionInputId = id;
        if (CChartCustomGauge* gauge = WorkingGauge())
            gauge->m_nCompanionInputId = id;
    }
    // the preview's ticks run on this thread: once stopped, none is pending
    m_timer.stop();
    QDialog::accept();
}

void CdlgCustomGauge::reject()
{
    m_timer.stop();
    QDialog::reject();
}

void CdlgCustomGauge::setVisible(bool visible)
{
    // Only the step from hidden to shown places the window. A repeated call with true must not
    // pull back a dialog the user has moved.
    if (visible && !isVisible()) {
        // at the size it opens with: the layout may still grow it to its least size
        if (layout())
            layout()->activate();
        // placed here rather than by the platform, whose guess of the window frames may
        // differ from one opening to the next: a click aimed at a control finds it
        const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
        const QScreen* shown = over && over->screen() ? over->screen() : screen();
        if (!shown)
            shown = QGuiApplication::primaryScreen();
        const QRect room = shown ? shown->availableGeometry() : QRect();
        const QRect area = over && over->isVisible() ? over->geometry() : room;
        if (!area.isEmpty()) {
            QRect placed(QPoint(0, 0), size());
            placed.moveCenter(area.center());
            if (!room.isEmpty()) {
                // std::clamp needs its upper bound no lower than its lower one, hence the inner
                // max: a dialog wider than the screen starts at the left edge. On a screen from 0
                // to 1919 a dialog 1500 wide may start between 0 and 420; the + 1 is there because
                // QRect::right() is the last column, not the one after it.
                placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() + 1 - placed.width())));
                placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() + 1 - placed.height())));
            }
            // the window's own area, whatever frame the platform draws around it
            setGeometry(placed);
        }
    }
    QDialog::setVisible(visible);
}

// ---------------------------------------------------------------- showing the gauge

void CdlgCustomGauge::UpdateControls()
{
    CChartCustomGauge* gauge = WorkingGauge();
    if (gauge) {
        CChartCustomGauge& g = *gauge;
        // Cleared because the boxes below take the gauge's values back: a leftover id would let
        // CommitTypedBox apply a refilled box as if it had been typed.
        m_nLastChanged = 0;
        m_ui->c1001->setText(m_working.m_strTitle);
        m_ui->c415->setChecked(m_working.m_bShowTitle);
        m_ui->c1363->setChecked(g.m_bShowSourceBinding);
        m_ui->c1364->setChecked(g.m_bShowCompanionBinding);
        // type and range
        m_ui->c522->setChecked(!g.m_bSemiCircle);
        m_ui->c523->setChecked(g.m_bSemiCircle);
        m_ui->c520->setChecked(g.m_bNeedleMode);
        m_ui->c521->setChecked(!g.m_bNeedleMode);
        m_ui->c1326->setText(Int(g.m_fStartAngle));
        m_ui->c1327->setText(Int(g.m_dSweep));
        // The diameter is not a field of the gauge but the width of the working square; ApplyEnter
        // takes it back through SetGaugeSize.
        m_ui->c1357->setText(QString::number(m_rcWorking.Width()));
        m_ui->c1320->SetColor(g.m_crBorder);
        m_ui->c1332->setText(QString::number(g.m_nBorderWidth));
        // background
        m_ui->c528->setChecked(g.m_nFaceFill == GAUGE_FACE_SOLID);
        m_ui->c529->setChecked(g.m_nFaceFill == GAUGE_FACE_GRADIENT);
        m_ui->c530->setChecked(g.m_nFaceFill == GAUGE_FACE_METALLIC);
        m_ui->c531->setChecked(g.m_nFaceFill == GAUGE_FACE_TRANSPARENT);
        m_ui->c532->setChecked(g.m_nFaceFill == GAUGE_FACE_PICTURE);
        m_ui->c1230->SetColor(g.m_crFace);
        m_ui->c1228->SetColor(g.m_crTrackBase);
        m_ui->c1354->setText(QString::number(g.m_nTrackWidth));
        m_ui->c1302->setChecked(g.m_bHighlight);
        m_ui->c1356->setChecked(g.m_bShowTrackBase);
        m_ui->c1330->setText(QString::number(g.m_nImageAlpha));
        m_ui->c1328->setText(g.m_strImagePath);
        m_ui->c1337->setText(QString::number(g.m_ptImageOffset.x));
        m_ui->c1339->setText(QString::number(g.m_ptImageOffset.y));
        m_ui->c1341->setText(QString::number(g.m_nImageWidth));
        m_ui->c1343->setText(QString::number(g.m_nImageHeight));
        // major ticks
        m_ui->c1131->setChecked(g.m_bShowMajorTicks);
        m_ui->c1234->SetColor(g.m_crMajorTick);
        m_ui->c1246->setChecked(g.m_bShowTickLabels);
        m_ui->c1231->SetColor(g.m_crTickLabel);
        m_ui->c1238->setText(QString::number(g.m_nMajorDivisions));
        m_ui->c1236->setText(QString::number(g.m_nMajorTickLength));
        m_ui->c1294->setText(QString::number(g.m_nTickOffset));
        m_ui->c1321->setText(QString::number(g.m_nMajorTickWidth));
        m_ui->c1244->setText(QString::number(g.m_nTickLabelSize));
        m_ui->c1284->setText(Int(g.m_fLabelOffset));
        m_ui->c1345->setChecked(g.m_bRotateTickLabels);
        // The ids do not follow the order of the values: c1348 stands for -1, c1347 for 0 and
        // c1349 for 1.
        m_ui->c1348->setChecked(g.m_nTickLabelPlacement == -1);
        m_ui->c1347->setChecked(g.m_nTickLabelPlacement == 0);
        m_ui->c1349->setChecked(g.m_nTickLabelPlacement == 1);
        m_ui->c1324->setChecked(g.m_bShowMinLabel);
        m_ui->c1325->setChecked(g.m_bShowMaxLabel);
        m_ui->c1350->setText(QString::number(g.m_nTickPrecision));
        // minor ticks and axis
        m_ui->c1132->setChecked(g.m_bShowMinorTicks);
        m_ui->c1235->SetColor(g.m_crMinorTick);
        m_ui->c1240->setText(QString::number(g.m_nMinorDivisions));
        m_ui->c1242->setText(QString::number(g.m_nMinorTickLength));
        m_ui->c1300->setText(QString::number(g.m_nMinorTickOffset));
        m_ui->c1336->setChecked(g.m_bShowScaleAxis);
        m_ui->c1313->SetColor(g.m_crAxis);
        m_ui->c1335->setText(QString::number(g.m_nAxisWidth));
        // value, needle and cap
        m_ui->c1221->setChecked(g.m_bShowValue);
        m_ui->c1251->SetColor(g.m_crValue);
        m_ui->c1352->setText(QString::number(g.m_nValuePrecision));
        m_ui->c1296->setText(QString::number(g.m_ptValueOffset.x));
        m_ui->c1298->setText(QString::number(g.m_ptValueOffset.y));
        m_ui->c1233->SetColor(g.m_crNeedle);
        m_ui->c1229->SetColor(g.m_crTrack);
        m_ui->c1286->setChecked(g.m_bShowCap);
        m_ui->c1222->setChecked(g.m_bNarrowNeedle);
        m_ui->c1289->SetColor(g.m_crCapFill);
        m_ui->c1290->SetColor(g.m_crCapBorder);
        m_ui->c1287->setText(QString::number(g.m_nCapRadius));
        m_ui->c1292->setText(QString::number(g.m_nCapBorderWidth));
        FillArcRows(g);
        // the selected text item
        if (m_pSelectedText) {
            m_ui->c1311->setText(m_pSelectedText->m_strText);
            m_ui->c1309->SetColor(m_pSelectedText->m_crText);
            m_ui->c1305->setText(QString::number(m_pSelectedText->m_nX));
            m_ui->c1307->setText(QString::number(m_pSelectedText->m_nY));
        } else {
            m_ui->c1311->clear();
            m_ui->c1305->clear();
            m_ui->c1307->clear();
        }
        m_ui->c1247->setText(vx::Format("%0.0f", g.m_dMinimum));
        m_ui->c1248->setText(vx::Format("%0.0f", g.m_dMaximum));
        SetEnables(g);
    }
    // Also runs without a gauge, when it just empties the list.
    FillTextItemList();
}

void CdlgCustomGauge::FillArcRows(CChartCustomGauge& g)
{
    // One row of control ids per arc, used by position: shown switch, colour, start value, stop
    // value, pen width and, at index 6, the radius. The controls at 5 and 7 are only enabled or
    // disabled here. The ids have no constant step from row to row, so they have to be listed.
    static constexpr int kRows[CChartCustomGauge::kRangeArcs][8] = {
        {1250, 1257, 1253, 1264, 1268, 1280, 1272, 1276}, {1254, 1261, 1258, 1265, 1269, 1281, 1273, 1277},
        {1255, 1262, 1259, 1266, 1270, 1282, 1274, 1278}, {1256, 1263, 1260, 1267, 1271, 1283, 1275, 1279}};
    for (int n = 0; n < CChartCustomGauge::kRangeArcs; ++n) {
        const CArc& arc = g.m_arcs[n];
        const int* ids = kRows[n];
        vx::Control<QCheckBox>(*this, ids[0])->setChecked(arc.m_bShown);
        vx::Control<CColorButton>(*this, ids[1])->SetColor(arc.m_crColour);
        // a row not yet valid keeps what the user typed
        if (!m_arcTyped[n]) {
            vx::Control<QLineEdit>(*this, ids[2])->setText(vx::Format("%0.0f", arc.m_dStartValue));
            vx::Control<QLineEdit>(*this, ids[3])->setText(vx::Format("%0.0f", arc.m_dStopValue));
            vx::Control<QLineEdit>(*this, ids[4])->setText(QString::number(arc.m_nPenWidth));
            vx::Control<QLineEdit>(*this, ids[6])->setText(Int(arc.m_fRadius));
        }
        // Starts at 1 because the switch itself must stay enabled; otherwise an arc once hidden
        // could not be shown again from its row.
        for (int k = 1; k < 8; ++k)
            vx::Control<QWidget>(*this, ids[k])->setEnabled(arc.m_bShown);
    }
    ShowArcHint();
}

void CdlgCustomGauge::FillTextItemList()
{
    QListWidget* list = m_ui->c1303;
    // Keeps the clearing and the setCurrentItem below from being reported as a selection made by
    // the user.
    const QSignalBlocker quiet(list);
    list->clear();
    CChartCustomGauge* gauge = WorkingGauge();
    if (!gauge)
        return;
    for (CGaugeTextItem* item : gauge->m_listTextItems.Items<CGaugeTextItem>()) {
        auto* row = new QListWidgetItem(item->m_strText, list);
        // The row holds the item's bare address and does not own it, so the list has to be filled
        // again whenever an item is removed.
        row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
        if (item == m_pSelectedText)
            list->setCurrentItem(row);
    }
}

void CdlgCustomGauge::UpdateGaugePreview()
{
    // drawn at once (a new text item is measured, the preview's box follows it); the
    // preview's clock then only draws what moves over it
    m_bStillStale = true;
    EnsurePreview();
    if (m_pPreview)
        m_pPreview->update();
}

// Brings the cached pictures up to date and returns at once when neither is stale. A timer tick
// raises only m_bMovingStale: the still picture is copied and DrawDynamic runs over the copy. A
// change of the design raises m_bStillStale, which redraws the still picture and then the moving
// part as well. Painting and mouse conversion both call this first, so they work with the same
// box.
void CdlgCustomGauge::EnsurePreview() const
{
    if (!m_pPreview || (!m_bStillStale && !m_bMovingStale))
        return;
    const int d = m_rcWorking.Width();
    if (d <= 0)
        return;
    CChartCustomGauge* gauge = WorkingGauge();
    const auto drawMoving = [this, gauge] {
        m_bMovingStale = false;
        // QImage shares its pixels until one side is painted on, so the painter below gets its own
        // copy and m_previewStill stays free of the needle for the next tick.
        m_previewBitmap = m_previewStill;
        if (!gauge || m_previewBitmap.isNull())
            return;
        QPainter p(&m_previewBitmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Puts the box's top left corner on pixel (0, 0): with a box starting at (-20, 0), gauge x
        // = -20 lands in column 0.
        p.translate(-m_previewBox.topLeft());
        gauge->DrawDynamic(p);
    };
    if (!m_bStillStale) {
        drawMoving();
        return;
    }
    m_bStillStale = false;
    // a new text item is measured when first drawn: once measured it may widen the box
    for (int pass = 0; pass < 2; ++pass) {
        // The box is held while an item is dragged, because ToGauge scales by it: a box growing
        // under the mouse would change the scale and make the item drift from the pointer.
        const QRect box = m_bDragging && !m_previewBox.isEmpty() ? m_previewBox : PreviewBoxFor(gauge);
        if (pass == 1 && box == m_previewBox)
            break;
        m_previewBox = box;
        if (m_previewStill.size() != box.size())
            m_previewStill = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        // Needed in both cases: a new QImage has undefined pixels, and a reused one still shows
        // the last drawing.
        m_previewStill.fill(vx::ToQColor(m_crPreviewBackground));
        if (gauge) {
            QPainter p(&m_previewStill);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-box.topLeft());
            gauge->DrawStatic(p);
        }
        drawMoving();
    }
}

// The gauge's square and every text item's place: an item may reach past the dial.
QRect CdlgCustomGauge::PreviewBoxFor(CChartCustomGauge* gauge) const
{
    // With a diameter of 200 the result stays within -200 to 399 each way. An item reaching x =
    // 250 widens the box that far, while one reaching x = 5000 is cut off at 399. Items with an
    // empty rectangle add nothing.
    const int d = m_rcWorking.Width();
    const QRect square(0, 0, d, d);
    QRect box = square;
    if (gauge)
        for (const CGaugeTextItem* item : gauge->m_listTextItems.Items<CGaugeTextItem>())
            if (!item->m_rcText.IsEmpty())
                box |= item->m_rcText.ToQRect();
    // an item far away must not shrink the dial to a dot
    return box & square.adjusted(-d, -d, d, d);
}

QRectF CdlgCustomGauge::PreviewTarget() const
{
    EnsurePreview();
    if (!m_pPreview || m_previewBox.isEmpty())
        return {};
    // inside the frame line
    const QRectF inner = QRectF(m_pPreview->rect()).adjusted(1, 1, -1, -1);
    // The smaller of the two scales serves both directions, which keeps the dial round. The 340
    // pixel preview leaves 338 inside its frame: a 200 x 200 box gets 1.69, and a 400 x 200 box
    // gets 0.845 with free bands above and below.
    const double s = std::min(inner.width() / m_previewBox.width(), inner.height() / m_previewBox.height());
    QRectF target(0, 0, m_previewBox.width() * s, m_previewBox.height() * s);
    target.moveCenter(inner.center());
    return target;
}

// Scaled to the preview's width, the diameter written at the top right.
void CdlgCustomGauge::PaintPreview(QWidget& control)
{
    EnsurePreview();
    QPainter p(&control);
    // The preview is marked WA_OpaquePaintEvent, so Qt does not clear it beforehand and the whole
    // area has to be covered here, including the bands beside the picture.
    p.fillRect(control.rect(), palette().window());
    if (!m_previewBitmap.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(PreviewTarget(), m_previewBitmap);
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(Qt::NoBrush);
    // A one pixel pen draws the right and bottom lines just past the rectangle's size; without the
    // shrinking they would fall outside the control.
    p.drawRect(control.rect().adjusted(0, 0, -1, -1));
    p.setFont(m_previewFont);
    p.setPen(Qt::black);
    p.drawText(control.rect().translated(-4, 4), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
               vx::Format("width: %d", m_rcWorking.Width()));
}

// Makes the working area a square of side d and lays the gauge out in it again. The preview is
// only marked stale, not redrawn. The limits are the caller's matter: ApplyEnter checks them,
// while Start passes the edited chart's width as it is.
int CdlgCustomGauge::SetGaugeSize(int d)
{
    m_rcWorking = RECT{0, 0, d, d};
    m_fAspect = 1.0f;
    if (!m_pPreview)
        return 0;
    m_bStillStale = true;
    if (CChartCustomGauge* gauge = WorkingGauge()) {
        m_working.m_rcChart = m_rcWorking;
        gauge->Layout(m_rcWorking);
        m_working.MoveTo(0, 0);
        m_working.UpdateFrameRects();
        m_working.Resize();
        m_working.Render();
    }
    return 0;
}

// Undoes the scaling of PreviewTarget. With a box of 200 from 0 and a target of 338 starting at 1,
// mouse x = 171 gives floor(170 * 200 / 338) = 100. floor keeps points just left of the target
// negative, where a plain cast would turn -0.5 into 0. With nothing to show, the box's corner is
// returned.
QPoint CdlgCustomGauge::ToGauge(const QPoint& at) const
{
    const QRectF target = PreviewTarget();
    if (target.isEmpty())
        return m_previewBox.topLeft();
    const double s = m_previewBox.width() / target.width();
    return QPoint(m_previewBox.left() + int(std::floor((at.x() - target.left()) * s)),
                  m_previewBox.top() + int(std::floor((at.y() - target.top()) * s)));
}

// The 0.5 aims at the middle of a gauge pixel, so that ToGauge leads back to the same one: with
// the same box and target, x = 100 gives 1 + 100.5 * 1.69 = 170.8, and that converts back to 100.
QPointF CdlgCustomGauge::FromGauge(const QPoint& g) const
{
    const QRectF target = PreviewTarget();
    if (target.isEmpty())
        return {};
    const double s = target.width() / m_previewBox.width();
    return QPointF(target.left() + (g.x() - m_previewBox.left() + 0.5) * s,
                   target.top() + (g.y() - m_previewBox.top() + 0.5) * s);
}

// The chart's demo tick swings the needle or track between the minimum and 99.8 % of
// the range, one full swing every demo period of ticks; a gauge that never ran in
// demo mode has no period yet and swings with a period of our own.
void CdlgCustomGauge::OnTimer()
{
    CChartCustomGauge* g = WorkingGauge();
    if (g && g->m_nDemoPeriod <= 0) {
        // Counted as unsigned, so that after the largest qint32 the tick wraps round instead of
        // overflowing a signed number.
        const double n = double(quint32(m_working.m_nDemoTick));
        // With a minimum of 0 and a range of 100, tick 0 gives 49.9, tick 25 gives 99.8 and tick
        // 75 gives 0. At 50 ms a tick, a swing of 100 ticks takes about five seconds.
        g->SetValue(g->m_dMinimum + 0.499 * g->m_dRange
                    + 0.499 * g->m_dRange * std::sin(2.0 * std::numbers::pi * n / double(kDefaultDemoPeriod)));
        m_working.m_nDemoTick = qint32(quint32(m_working.m_nDemoTick) + 1u);
    } else {
        m_working.DemoTick();
    }
    // only the needle or the track moved
    m_bMovingStale = true;
    m_pPreview->update();
}

void CdlgCustomGauge::ApplyValueRange()
{
    const double minimum = vx::ToDouble(m_ui->c1247->text());
    const double maximum = vx::ToDouble(m_ui->c1248->text());
    CChartCustomGauge* gauge = WorkingGauge();
    // Written as a negated comparison so that a NaN is refused along with equal or reversed
    // limits. A refused pair changes nothing, and 0 to 0 keeps the old range.
    if (!gauge || !(maximum > minimum))
        return;
    gauge->SetRange(minimum, maximum);
    // The chart's own range stays at 0 to 360 whatever limits the gauge has, the same values as in
    // Start.
    m_working.SetRange(0.0, 360.0, 10.0, 5.0);
    gauge->SetValue(minimum);
    m_working.Render();
    // The arcs keep their ends as values on the scale, so their place on the dial has to be worked
    // out again under the new range.
    gauge->UpdateRangeArcs();
}

// ---------------------------------------------------------------- mouse and keys

bool CdlgCustomGauge::eventFilter(QObject* watched, QEvent* event)
{
    // a click on any other control (a spin arrow or a colour button takes no focus)
    // first settles what was typed, before that control refreshes every box
    if (event->type() == QEvent::MouseButtonPress && m_nLastChanged != 0) {
        // Boxes are named c plus their control id, so 1247 finds c1247. A press in the box itself
        // or on a child of it is still part of the editing and commits nothing. The press is not
        // used up here: the control that was clicked still gets it.
        const auto* box = findChild<CMyEdit*>(QStringLiteral("c%1").arg(m_nLastChanged));
        const auto* pressed = qobject_cast<QWidget*>(watched);
        if (box && pressed && pressed != box && !box->isAncestorOf(pressed))
            CommitTypedBox();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true uses up the key; otherwise Enter would go on and could press the dialog's
        // default button. When ApplyEnter returns false the key takes that normal way.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && WorkingGauge() && ApplyEnter())
            return true;
        return QDialog::eventFilter(watched, event);
    }
    if (watched != m_pPreview)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    // Qt allows painting a widget from an event filter while its paint event is being delivered;
    // returning true keeps the control's own painting from running afterwards.
    case QEvent::Paint:
        PaintPreview(*m_pPreview);
        return true;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            PressPreview(mouse->position().toPoint());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            DoubleClickPreview(mouse->position().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // With the drag flag down the box is measured afresh, so it now takes in the place where
        // the item was dropped.
        if (m_bDragging) {
            m_bDragging = false;
            UpdateGaugePreview();
        }
        return true;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // buttons() is needed here, because button() is Qt::NoButton in every move event.
        if (mouse->buttons() & Qt::LeftButton)
            DragPreview(mouse->position().toPoint());
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// Selects the text item under a gauge point. There is no early exit, so where items overlap the
// last one in the list ends up in m_pSelectedText, after each earlier hit has also gone through
// SelectTextItem.
bool CdlgCustomGauge::HitTextItems(CChartCustomGauge& gauge, const QPoint& g, bool repaintEach)
{
    bool hit = false;
    for (CGaugeTextItem* item : gauge.m_listTextItems.Items<CGaugeTextItem>()) {
        if (!item->m_rcText.PtInRect(g.x(), g.y()))
            continue;
        hit = true;
        m_pSelectedText = item;
        // Remembers where the item was grabbed, so that it does not jump to the pointer: an item
        // at (50, 60) grabbed at (58, 65) gives (8, 5), which DragPreview subtracts from each new
        // position.
        m_dragOffset = QPoint(g.x() - item->m_nX, g.y() - item->m_nY);
        gauge.SelectTextItem(item, true, true);
        if (repaintEach)
            UpdateGaugePreview();
    }
    return hit;
}

void CdlgCustomGauge::PressPreview(const QPoint& at)
{
    m_pSelectedText = nullptr;
    if (CChartCustomGauge* gauge = WorkingGauge()) {
        // The old selection is dropped before the search, so a press on a free spot deselects and
        // UpdateControls then clears the text item's boxes.
        gauge->SelectTextItem(nullptr, false, true);
        if (m_pPreview->rect().contains(at))
            m_bDragging = HitTextItems(*gauge, ToGauge(at), false);
    }
    UpdateGaugePreview();
    UpdateControls();
}

bool CdlgCustomGauge::DoubleClickPreview(const QPoint& at)
{
    CChartCustomGauge* gauge = WorkingGauge();
    if (!gauge)
        return false;
    gauge->SelectTextItem(nullptr, false, true);
    m_pSelectedText = nullptr;
    if (!m_pPreview->rect().contains(at) || !HitTextItems(*gauge, ToGauge(at), true))
        return false;
    // Works on m_pSelectedText, which HitTextItems has just set.
    ChooseTextItemFont();
    return true;
}

void CdlgCustomGauge::DragPreview(const QPoint& at)
{
    // Qt keeps sending moves to the pressed control even when the pointer leaves it, so the
    // position is checked here: outside the preview the item stays where it was last.
    if (!WorkingGauge() || !m_pSelectedText || !m_pPreview->rect().contains(at))
        return;
    const QPoint g = ToGauge(at);
    m_pSelectedText->SetPosition(g.x() - m_dragOffset.x(), g.y() - m_dragOffset.y(), double(IntegerRadius()));
    UpdateGaugePreview();
    // Written directly, since UpdateControls would refill all the boxes and the item list at each
    // mouse move.
    m_ui->c1305->setText(QString::number(m_pSelectedText->m_nX));
    m_ui->c1307->setText(QString::number(m_pSelectedText->m_nY));
}

// The box changed last says what Enter applies. "Start Pos:" shows the start angle
// itself, and a typed angle becomes the start angle: retyping what is shown changes nothing.
bool CdlgCustomGauge::ApplyEnter()
{
    CChartCustomGauge* gauge = WorkingGauge();
    if (!gauge)
        return false;
    CChartCustomGauge& g = *gauge;
    const auto text = [this](int id) { return vx::Control<QLineEdit>(*this, id)->text(); };
    const auto number = [&text](int id) { return vx::ToDouble(text(id)); };
    const auto integer = [&text](int id) { return vx::LeadingInt(text(id)); };
    const int r = IntegerRadius();
    // accepted means that a value was taken and the display needs refreshing. passOn makes the
    // method return false all the same, so that after an edit of a text item Enter still travels
    // on to the dialog.
    bool accepted = false;
    bool passOn = false;
    const int box = m_nLastChanged;
    // Stays -1 when the box belongs to no arc. A match in any of an arc's four boxes has the whole
    // row checked and applied together, not just the box that was typed in.
    int arcRow = -1;
    for (int n = 0; n < CChartCustomGauge::kRangeArcs; ++n)
        for (int k = 0; k < 4; ++k)
            if (kArcBoxes[n][k] == box)
                arcRow = n;
    if (arcRow >= 0) {
        // a row not valid yet stays as typed, the hint saying why; the key is used up
        if (!EditArcRow(arcRow))
            return true;
        accepted = true;
    } else {
        switch (box) {
        case 1001:
            m_working.m_strTitle = text(1001);
            accepted = true;
            break;
        case 1247:
        case 1248:
            ApplyValueRange();
            accepted = true;
            break;
        case 1284: {
            // Above 0 and up to the inner radius of the major ticks, that radius included: with
            // 80, an offset of 80 is taken and 80.5 refused.
            const float offset = float(number(1284));
            if (offset > 0.0f && offset <= g.m_fMajorTickInnerRadius) {
                g.SetLabelOffset(offset);
                accepted = true;
            }
            break;
        }
        case 1305:
        case 1307: {
            const int x = integer(1305);
            const int y = integer(1307);
            // Both coordinates are read whichever of the two boxes changed, and both must fit:
            // with a radius of 100 each may run from 0 to 199.
            if (m_pSelectedText && x >= 0 && x < 2 * r && y >= 0 && y < 2 * r) {
                m_pSelectedText->SetPosition(x, y, double(r));
                accepted = passOn = true;
            }
            break;
        }
        case 1311:
            if (m_pSelectedText) {
                m_pSelectedText->SetText(text(1311));
                accepted = passOn = true;
            }
            break;
        case 1326: {
            const int angle = integer(1326);
            if (angle >= 0 && angle <= 360) {
                TurnScale(g, float(angle));
                accepted = true;
            }
            break;
        }
        case 1327: {
            const int sweep = integer(1327);
            if (sweep >= 10 && sweep <= 360) {
                // The sweep goes in as an arc counted from 0, so 270 becomes 0 to 270; the start
                // angle is a separate setting, changed under box 1326.
                g.SetScaleArc(0.0, sweep);
                accepted = true;
            }
            break;
        }
        case 1330: {
            const int alpha = integer(1330);
            if (alpha >= 0 && alpha <= 255) {
                g.m_nImageAlpha = alpha;
                accepted = true;
            }
            break;
        }
        case 1328: {
            // a picture named in full becomes the face, as "Browse..." makes it
            const QFileInfo file(text(1328).trimmed());
            // False for a folder, a missing file or an empty box, and the face then stays as it
            // is.
            if (file.isFile()) {
                g.SetFaceImage(file.absoluteFilePath(), file.completeBaseName(), file.suffix());
                accepted = true;
            }
            break;
        }
        case 1337:
        case 1339: {
            const int offset = integer(box);
            // Negative offsets are refused, so the picture can be moved only right and down from
            // its origin.
            if (offset >= 0 && offset <= vx::kMaxFileCoordinate) {
                (box == 1337 ? g.m_ptImageOffset.x : g.m_ptImageOffset.y) = offset;
                accepted = true;
            }
            break;
        }
        case 1341:
        case 1343: {
            const int side = integer(box);
            if (side >= 0 && side <= vx::kMaxPixelSide) {
                (box == 1341 ? g.m_nImageWidth : g.m_nImageHeight) = side;
                accepted = true;
            }
            break;
        }
        case 1357: {
            const int d = integer(1357);
            if (d >= kMinDiameter && d <= kMaxDiameter) {
                SetGaugeSize(d);
                accepted = true;
            }
            break;
        }
        default:
            break;
        }
    }
    // A refused value leaves the gauge and the boxes alone. Enter then goes on to the dialog,
    // while CommitTypedBox puts the gauge's value back into the box.
    if (!accepted)
        return false;
    UpdateGaugePreview();
    UpdateControls();
    return !passOn;
}

void CdlgCustomGauge::CommitTypedBox()
{
    // UpdateControls sets the id to 0, so once typed text has been settled a second call for it,
    // such as the lost focus that follows a click elsewhere, ends here.
    if (m_nLastChanged == 0 || !WorkingGauge())
        return;
    // a value Enter does not take gives way to the gauge's, as Enter in the box does
    if (!ApplyEnter()) {
        UpdateControls();
        UpdateGaugePreview();
    }
}

// ---------------------------------------------------------------- dialogs of the designer

QString CdlgCustomGauge::PictureFilter()
{
    // a chooser takes the patterns of the last parentheses, split at spaces: the label's
    // own list keeps its commas and would match no file
    return QStringLiteral("All Picture Files(*.png, *.bmp,*.jpeg,*.jpg,*.gif,*.tiff) "
                          "(*.png *.bmp *.jpeg *.jpg *.gif *.tiff)");
}

void CdlgCustomGauge::BrowseFaceImage()
{
    const QString path = vx::Ui().GetOpenFileName(QString(), QStringLiteral("*.*"), PictureFilter());
    CChartCustomGauge* g = WorkingGauge();
    if (!path.isEmpty() && g) {
        const QFileInfo file(path);
        if (!file.exists()) {
            // A name that leads to no existing file turns the face solid, even if it showed a
            // picture before. A cancelled chooser gives an empty path and leaves the fill alone.
            g->m_nFaceFill = GAUGE_FACE_SOLID;
            g->m_bTransparent = false;
        } else {
            g->SetFaceImage(file.absoluteFilePath(), file.completeBaseName(), file.suffix());
        }
    }
    Repaint();
    UpdateControls();
}

void CdlgCustomGauge::ChooseTickLabelFont()
{
    CChartCustomGauge* g = WorkingGauge();
    if (!g)
        return;
    CdlgChartFont dialog(FontOf(g->GetTickLabelFace(), g->m_nTickLabelSize, g->m_bTickLabelBold, g->m_bTickLabelItalic),
                         g->m_crTickLabel, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An empty record is the base, so nothing of the earlier font description is carried over.
    g->SetTickLabelFont(LogFontOf(dialog.ChosenFont(), LogFontRecord{}));
    // the ticks take the new font now rather than at the next change of placement
    g->UpdateTickLabelFont();
    g->m_crTickLabel = dialog.ChosenColour();
    Repaint();
    UpdateControls();
}

void CdlgCustomGauge::ChooseValueFont()
{
    CChartCustomGauge* g = WorkingGauge();
    if (!g)
        return;
    // The height is stored negative, as LogFontOf writes it, so its absolute value is the pixel
    // size. The limit of 400 matches the two weights written there, 400 and 700.
    CdlgChartFont dialog(FontOf(g->m_strValueFontFace, std::abs(g->m_nValueFontHeight), g->m_nValueFontWeight > 400,
                                g->m_bValueFontItalic),
                         g->m_crValue, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const LogFontRecord font = LogFontOf(dialog.ChosenFont(), LogFontRecord{});
    g->m_nValueFontHeight = font.lfHeight;
    g->m_nValueFontWeight = font.lfWeight;
    g->m_strValueFontFace = font.FaceName();
    g->m_bValueFontItalic = font.lfItalic != 0;
    g->m_crValue = dialog.ChosenColour();
    g->RecreateValueFont();
    Repaint();
    UpdateControls();
}

void CdlgCustomGauge::ChooseTextItemFont()
{
    CGaugeTextItem* item = m_pSelectedText;
    if (!WorkingGauge() || !item)
        return;
    LogFontRecord current;
    // An item that yields no font description opens the dialog on the default one, which then also
    // serves as the base below.
    if (!item->GetLogFont(current))
        current = LogFontRecord::Default();
    CdlgChartFont dialog(current.ToQFont(), item->m_crText, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The item's current description is the base here, so the fields the dialog does not offer
    // survive the change.
    item->SetFont(LogFontOf(dialog.ChosenFont(), current));
    item->m_crText = dialog.ChosenColour();
    Repaint();
    UpdateControls();
}

void CdlgCustomGauge::ChooseDataSource()
{
    CChartCustomGauge* g = WorkingGauge();
    // The core may be null, and without it there are no data sources to choose from.
    if (!g || !m_pCore)
        return;
    // The chooser writes into this local on OK, so a cancelled choice leaves the working gauge
    // untouched. The edited gauge follows only when the designer itself is accepted.
    GaugeBinding binding{g->m_nSourceId, g->m_nSensorId, g->m_nElementIndex};
    CdlgChooseDataSource dialog(*m_pCore, &binding);
    if (dialog.exec() != QDialog::Accepted)
        return;
    g->m_nSourceId = binding.sourceId;
    g->m_nSensorId = binding.sensorId;
    g->m_nElementIndex = binding.element;
}

// ---------------------------------------------------------------- face export

void CdlgCustomGauge::ExportFace()
{
    const QString path = vx::Ui().GetSaveFileName(QString(), QStringLiteral("*.bmp"),
                                                  QStringLiteral("Gauge Face Bitmap - BMP (*.bmp)|*.bmp|All Files (*.*)|*.*||"));
    if (path.isEmpty())
        return;
    // Only Yes goes on; No and Cancel both leave the existing file as it is.
    if (QFileInfo::exists(path)
        && vx::MessageBox(vx::Format("The bitmap file %s already exists. Do you want to overwrite this file?",
                                     path.toUtf8().constData()),
                          vx::MB_YESNOCANCEL)
               != vx::IDYES)
        return;
    WriteFace(path);
    UpdateGaugePreview();
}

bool CdlgCustomGauge::WriteFace(const QString& path)
{
    const int d = m_rcWorking.Width();
    if (d <= 0)
        return false;
    // The suffix decides the format: face.PNG gives png. A name without a suffix gives an empty
    // format, which is not in Qt's list, so it is turned down before a file is opened.
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        return false;
    // Drawn at the gauge's own size, not the preview's, and limited to the dial's square, so text
    // reaching past it is cut off. RGB32 keeps no transparency, hence the background colour
    // underneath.
    QImage face(d, d, QImage::Format_RGB32);
    face.fill(vx::ToQColor(m_crPreviewBackground));
    if (CChartCustomGauge* gauge = WorkingGauge()) {
        QPainter p(&face);
        p.setRenderHint(QPainter::Antialiasing);
        gauge->Draw(p, true);
    }
    QImageWriter writer(path, format);
    return writer.write(face);
}

// ---------------------------------------------------------------- the properties command

bool EditCustomGaugeProperties(QWidget* parent, CMainFrameCore& core, CChart& chart)
{
    auto* edited = chart.HelperAs<CChartCustomGauge>();
    if (!edited)
        return false;
    CdlgCustomGauge dialog(chart, core.m_pSystem, &core, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const CChartCustomGauge* working = dialog.WorkingGauge();
    // accept() has already changed the title and its switch, so the answer is true even when there
    // is no design to copy.
    if (!working)
        return true;
    const RECT size = dialog.WorkingChart().m_rcChart;
    // The reading is fetched before the copy, while the edited gauge still holds its own value,
    // and set again afterwards so that it is shown under the new range and scale.
    double reading = 0.0, angle = 0.0;
    edited->GetValue(reading, angle);
    {
        vx::ModelLocker lock(vx::ModelLock());
        edited->CopyFrom(*working);
        // Only the size is taken over; the chart keeps its top left corner. At (40, 30) with a new
        // diameter of 200, right becomes 240 and bottom 230.
        chart.m_rcChart.right = chart.m_rcChart.left + size.Width();
        chart.m_rcChart.bottom = chart.m_rcChart.top + size.Height();
    }
    // the preview's demo swing is no reading: the gauge goes on showing its own value
    edited->SetValue(reading);
    // the labels beside the gauge name the template now bound
    props::ApplyChartBindings(core, chart);
    chart.UpdateFrameRects();
    chart.Resize();
    chart.InvalidateStatic();
    chart.Render();
    return true;
}
