// The custom gauge designer's pages: what each control of each page does to the gauge.

#include "dialogs/visuals/dlgCustomGauge.h"

#include "dialogs/display/DialogKit.h"
#include "dialogs/visuals/dlgCustomGaugeKit.h"
#include "display/GaugeTextItem.h"
#include "platform/Numbers.h"
#include "visuals/ChartCustomGauge.h"

#include "ui_dlgCustomGauge.h"

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <cmath>
#include <functional>

using vx::gaugedesigner::kArcBoxes;
using vx::gaugedesigner::kArcWidthMax;
using vx::gaugedesigner::TurnScale;

namespace {

// A spin whose step is checked by `take`: it gets the direction (+1 up, -1 down)
// and applies the new value when in bounds.
void OnSpin(CSpinArrows* spin, QObject* context, std::function<void(int)> take)
{
    // The dialog is passed as the connection's context object, so Qt drops the connection when the
    // dialog is destroyed and a handler that captured it cannot run afterwards. The arrows carry
    // no bounds of their own here: `take` must refuse a step itself, by returning before it
    // changes anything.
    QObject::connect(spin, &CSpinArrows::stepped, context, std::move(take));
}

} // namespace

// Run this once, after the form's controls exist. These connections are not unique, so a second
// run would add each handler again, and a toggle would then flip twice on one click and end where
// it started.
void CdlgCustomGauge::ConnectControls()
{
    // the handlers that work without a gauge
    connect(m_ui->c415, &QCheckBox::clicked, this, [this] {
        // This flag belongs to the working chart, not to its gauge, which is why no gauge is asked
        // for. The flag is flipped rather than read from the box, and UpdateControls follows the
        // change.
        m_working.m_bShowTitle = !m_working.m_bShowTitle;
        Repaint();
        UpdateControls();
    });
    connect(m_ui->c1346, &CColorButton::colorChosen, this, [this](COLORREF c) {
        // The colour is kept in the dialog and not in the gauge, so choosing it changes what the
        // preview is drawn over and leaves the gauge's own settings alone.
        m_crPreviewBackground = c;
        Repaint();
    });
    vx::ConnectHelp(m_ui->c1210, QStringLiteral("vl_help_component_customgauge"));
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgCustomGauge::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &CdlgCustomGauge::reject);
    connect(m_ui->c1013, &QPushButton::clicked, this, &CdlgCustomGauge::ChooseDataSource);
    connect(m_ui->c1359, &QPushButton::clicked, this, &CdlgCustomGauge::ExportFace);
    ConnectTypeAndRange();
    ConnectBackground();
    ConnectTicks();
    ConnectValueAndNeedle();
    ConnectArcs();
    ConnectText();
}

// A check box that toggles a flag of the gauge whatever it shows, then repaints and refreshes.
#define VX_TOGGLE(box, flag)                                                                                  \
    connect(m_ui->box, &QAbstractButton::clicked, this, [this] {                                              \
        if (CChartCustomGauge* g = WorkingGauge()) {                                                          \
            g->flag = !g->flag;                                                                               \
            Repaint();                                                                                        \
            UpdateControls();                                                                                 \
        }                                                                                                     \
    })
// A check box whose state the flag follows; only repaints.
#define VX_FOLLOW(box, flag)                                                                                  \
    connect(m_ui->box, &QAbstractButton::clicked, this, [this](bool on) {                                     \
        if (CChartCustomGauge* g = WorkingGauge()) {                                                          \
            g->flag = on;                                                                                     \
            Repaint();                                                                                        \
        }                                                                                                     \
    })
// A colour button: the statement stores the colour c in the gauge g, then repaint.
#define VX_COLOUR(button, statement)                                                                          \
    connect(m_ui->button, &CColorButton::colorChosen, this, [this](COLORREF c) {                              \
        if (CChartCustomGauge* g = WorkingGauge()) {                                                          \
            statement;                                                                                        \
            Repaint();                                                                                        \
        }                                                                                                     \
    })

void CdlgCustomGauge::ConnectTypeAndRange()
{
    // The handlers ask for WorkingGauge() at the time of the click and do not capture a gauge when
    // they are connected. With no gauge they do nothing, and a pointer from connection time is
    // never relied on.
    VX_TOGGLE(c1363, m_bShowSourceBinding);
    VX_TOGGLE(c1364, m_bShowCompanionBinding);
    const auto circle = [this](bool semi) {
        CChartCustomGauge* g = WorkingGauge();
        if (!g)
            return;
        if (semi)
            g->SetSemiCircle();
        else
            g->SetFullCircle();
        // The shape is switched first, then the range is handed in again with the bounds the gauge
        // already has, so minimum and maximum keep their numbers. The shown value does not survive
        // the switch: it goes to 0.
        g->SetRange(g->m_dMinimum, g->m_dMaximum);
        g->SetValue(0.0);
        Repaint();
        UpdateControls();
    };
    // The helper is captured by value because it is a local of this function and is gone long
    // before the first click. A reference capture would dangle. The same holds for the other local
    // helpers in these pages.
    connect(m_ui->c522, &QAbstractButton::clicked, this, [circle] { circle(false); });
    connect(m_ui->c523, &QAbstractButton::clicked, this, [circle] { circle(true); });
    const auto needle = [this](bool on) {
        if (CChartCustomGauge* g = WorkingGauge()) {
            g->m_bNeedleMode = on;
            Repaint();
            UpdateControls();
        }
    };
    connect(m_ui->c520, &QAbstractButton::clicked, this, [needle] { needle(true); });
    connect(m_ui->c521, &QAbstractButton::clicked, this, [needle] { needle(false); });
    OnSpin(m_ui->c1249, this, [this](int dir) {
        CChartCustomGauge* g = WorkingGauge();
        if (!g)
            return;
        // The start angle moves in steps of two degrees from its whole part: 45.5 goes up to 47
        // and down to 43. The result must stay below the whole part of the present end angle,
        // start plus sweep.
        const int angle = int(g->m_fStartAngle) + 2 * dir;
        if (angle >= int(g->m_fStartAngle + g->m_dSweep))
            return;
        // Storing the angle alone would leave the major ticks where they were, so the change goes
        // through TurnScale, which also brings the scale geometry and the range arcs along.
        TurnScale(*g, float(angle));
        Repaint();
        UpdateControls();
    });
    // a sweep below a full circle shows the maximum label, which no longer lies on the minimum's
    OnSpin(m_ui->c1323, this, [this](int dir) {
        CChartCustomGauge* g = WorkingGauge();
        if (!g)
            return;
        // The sweep moves by two degrees within 10 to 360, and its fraction is cut off when it is
        // applied: 270.5 stepped down gives 268.5, stored as 268.
        const double sweep = g->m_dSweep + 2.0 * dir;
        if (sweep < 10.0 || sweep > 360.0)
            return;
        // Stepping down from 360 first gives 358, which leaves the label flag alone; the next step
        // gives 356 and turns it on. Stepping up again does not turn it off, so the user's check
        // box decides from there.
        if (sweep < 358.0)
            g->m_bShowMaxLabel = true;
        g->SetScaleArc(0.0, double(int(sweep)));
        Repaint();
        UpdateControls();
    });
    OnSpin(m_ui->c1358, this, [this](int dir) {
        if (!WorkingGauge())
            return;
        // The step starts from the working rectangle's width, the same number Diameter() returns,
        // and the bounds are tested before SetGaugeSize is called. At 1920 a step up is ignored
        // and at 20 a step down is.
        const int d = m_rcWorking.Width() + dir;
        if (d < kMinDiameter || d > kMaxDiameter)
            return;
        SetGaugeSize(d);
        Repaint();
        UpdateControls();
    });
    VX_COLOUR(c1320, g->m_crBorder = c);
    OnSpin(m_ui->c1333, this, [this](int dir) {
        CChartCustomGauge* g = WorkingGauge();
        if (!g || g->m_nBorderWidth + dir < 0 || g->m_nBorderWidth + dir > 20)
            return;
        g->SetBorderWidth(g->m_nBorderWidth + dir);
        Repaint();
        UpdateControls();
    });
}

void CdlgCustomGauge::ConnectBackground()
{
    static constexpr struct
    {
        int id;
        qint32 fill;
    } kFills[] = {{528, GAUGE_FACE_SOLID}, {529, GAUGE_FACE_GRADIENT}, {530, GAUGE_FACE_METALLIC},
                  {531, GAUGE_FACE_TRANSPARENT}, {532, GAUGE_FACE_PICTURE}};
    for (const auto& choice : kFills) {
        const qint32 fill = choice.fill;
        connect(vx::Control<QAbstractButton>(*this, choice.id), &QAbstractButton::clicked, this, [this, fill] {
            CChartCustomGauge* g = WorkingGauge();
            if (!g)
                return;
            // The fill kind and the transparent flag describe one choice and must change together.
            // SetEnables reads the kind for the picture controls but the flag for the face colour
            // and highlight, so setting just one would enable the wrong controls. Choosing
            // gradient after transparent, for example, has to clear the flag.
            g->m_nFaceFill = fill;
            g->m_bTransparent = fill == GAUGE_FACE_TRANSPARENT;
            // The picture is loaded when its fill is chosen, before the repaint, so that the new
            // drawing can use it.
            if (fill == GAUGE_FACE_PICTURE)
                g->LoadFaceImage();
            UpdateControls();
            Repaint();
        });
    }
    VX_COLOUR(c1230, g->SetFaceColour(c));
    VX_COLOUR(c1228, g->SetTrackBaseColour(c));
    OnSpin(m_ui->c1355, this, [this](int dir) {
        CChartCustomGauge* g = WorkingGauge();
        if (!g)
            return;
        const int width = g->m_nTrackWidth + dir;
        // The upper bound follows the gauge's present size: with IntegerRadius() at 100 the track
        // may be 2 to 97 wide. It is computed at each step because the diameter can change while
        // the dialog is open.
        if (width < 2 || width > IntegerRadius() - 3)
            return;
        g->SetTrackWidth(width);
        Repaint();
        m_ui->c1354->setText(QString::number(width));
    });
    VX_TOGGLE(c1302, m_bHighlight);
    VX_TOGGLE(c1356, m_bShowTrackBase);
    OnSpin(m_ui->c1331, this, [this](int dir) {
        CChartCustomGauge* g = WorkingGauge();
        if (!g || g->m_nImageAlpha + dir < 0 || g->m_nImageAlpha + dir > 255)
            return;
        g->m_nImageAlpha += dir;
        Repaint();
        UpdateControls();
    });
    connect(m_ui->c1154, &QPushButton::clicked, this, &CdlgCustomGauge::BrowseFaceImage);
    // One helper serves two kinds of number through pointers to members. A caller passes either
    // `field`, for a size held directly in the gauge, or `axis`, for a coordinate of the image
    // offset, and null for the other. Passing null for both would dereference a null member
    // pointer.
    const auto imageSpin = [this](CSpinArrows* spin, qint32 CChartCustomGauge::*field, qint32 POINT::*axis,
                                  bool fromZero) {
        OnSpin(spin, this, [this, field, axis, fromZero](int dir) {
            CChartCustomGauge* g = WorkingGauge();
            if (!g)
                return;
            // This must stay a reference: the addition below writes straight into the gauge
            // through it, and a copy would lose the step. Both branches name a qint32 that lives
            // in the gauge, which lets the conditional yield the object itself.
            qint32& value = field ? g->*field : g->m_ptImageOffset.*axis;
            if (fromZero && value + dir < 0)
                return;
            // a picture size the record could not take back would make the saved file unreadable
            if (field && (value + dir < 0 || value + dir > vx::kMaxPixelSide))
                return;
            value += dir;
            Repaint();
            UpdateControls();
        });
    };
    imageSpin(m_ui->c1338, nullptr, &POINT::x, true);
    imageSpin(m_ui->c1340, nullptr, &POINT::y, true);
    imageSpin(m_ui->c1342, &CChartCustomGauge::m_nImageWidth, nullptr, false);
    imageSpin(m_ui->c1344, &CChartCustomGauge::m_nImageHeight, nullptr, false);
}

void CdlgCustomGauge::ConnectTicks()
{
    VX_FOLLOW(c1131, m_bShowMajorTicks);
    VX_COLOUR(c1234, g->SetMajorTickColour(c));
    VX_FOLLOW(c1246, m_bShowTickLabels);
    VX_COLOUR(c1231, g->m_crTickLabel = c);
    // Divisions and lengths are applied at every change of their text; a number out
    // of bounds puts the gauge's value back at once.
    const auto typed = [this](QLineEdit* box, auto bounds, auto apply, auto current) {
        // textEdited reports only the user's own edits, not setText. That lets the handler put the
        // gauge's value back in the box without calling itself again, and lets the arrows write
        // the box without applying the number twice.
        connect(box, &QLineEdit::textEdited, this, [this, box, bounds, apply, current](const QString& text) {
            CChartCustomGauge* g = WorkingGauge();
            if (!g)
                return;
            const int n = vx::LeadingInt(text);
            // Bounds come from a function called at each edit, not from a pair fixed at connection
            // time, because the limit of the tick lengths moves with the gauge's size. Both ends
            // are included: 360 divisions are taken, 361 are not.
            const auto [lo, hi] = bounds(*g);
            if (n >= lo && n <= hi) {
                apply(*g, n);
                Repaint();
            } else {
                box->setText(QString::number(current(*g)));
            }
        });
    };
    const auto spin = [this](CSpinArrows* arrows, QLineEdit* box, auto bounds, auto apply, auto current) {
        OnSpin(arrows, this, [this, box, bounds, apply, current](int dir) {
            CChartCustomGauge* g = WorkingGauge();
            if (!g)
                return;
            // The step starts from the gauge's value, not from the text in the box. Arrows and box
            // are given the same bounds, apply and current functions where both exist, so a limit
            // changed in one place holds for both ways of entry.
            const int n = current(*g) + dir;
            const auto [lo, hi] = bounds(*g);
            if (n < lo || n > hi)
                return;
            apply(*g, n);
            box->setText(QString::number(n));
            Repaint();
        });
    };
    const auto divisions = [](CChartCustomGauge&) { return std::pair{2, 360}; };
    const auto setDivisions = [](CChartCustomGauge& g, int n) { g.SetMajorDivisions(n); };
    const auto getDivisions = [](CChartCustomGauge& g) { return g.m_nMajorDivisions; };
    typed(m_ui->c1238, divisions, setDivisions, getDivisions);
    spin(m_ui->c1239, m_ui->c1238, divisions, setDivisions, getDivisions);
    // Major and minor tick lengths share this range. With IntegerRadius() at 100 it is 1 to 79;
    // with 21 or less the upper end falls below the lower one and no length is accepted.
    const auto lengths = [this](CChartCustomGauge&) { return std::pair{1, IntegerRadius() - 21}; };
    const auto setLength = [](CChartCustomGauge& g, int n) { g.SetMajorTickLength(n); };
    const auto getLength = [](CChartCustomGauge& g) { return g.m_nMajorTickLength; };
    typed(m_ui->c1236, lengths, setLength, getLength);
    spin(m_ui->c1237, m_ui->c1236, lengths, setLength, getLength);
    const auto minorDivisions = [](CChartCustomGauge&) { return std::pair{2, 25}; };
    const auto setMinor = [](CChartCustomGauge& g, int n) { g.SetMinorDivisions(n); };
    const auto getMinor = [](CChartCustomGauge& g) { return g.m_nMinorDivisions; };
    typed(m_ui->c1240, minorDivisions, setMinor, getMinor);
    spin(m_ui->c1241, m_ui->c1240, minorDivisions, setMinor, getMinor);
    const auto setMinorLength = [](CChartCustomGauge& g, int n) { g.SetMinorTickLength(n); };
    const auto getMinorLength = [](CChartCustomGauge& g) { return g.m_nMinorTickLength; };
    typed(m_ui->c1242, lengths, setMinorLength, getMinorLength);
    spin(m_ui->c1243, m_ui->c1242, lengths, setMinorLength, getMinorLength);
    spin(m_ui->c1245, m_ui->c1244, [](CChartCustomGauge&) { return std::pair{7, 99}; },
         [](CChartCustomGauge& g, int n) { g.SetTickLabelSize(n); },
         [](CChartCustomGauge& g) { return g.m_nTickLabelSize; });
    spin(m_ui->c1351, m_ui->c1350, [](CChartCustomGauge&) { return std::pair{0, 6}; },
         [](CChartCustomGauge& g, int n) { g.SetTickPrecision(n); },
         [](CChartCustomGauge& g) { return g.m_nTickPrecision; });

    // spins that repaint and refresh everything
    const auto stepped = [this](CSpinArrows* arrows, auto take) {
        OnSpin(arrows, this, [this, take](int dir) {
            CChartCustomGauge* g = WorkingGauge();
            // `take` checks its own bounds and answers whether it changed the gauge. On false
            // neither repaint nor refresh follows, so it must return false before it has stored
            // anything.
            if (!g || !take(*g, dir))
                return;
            Repaint();
            UpdateControls();
        });
    };
    stepped(m_ui->c1295, [this](CChartCustomGauge& g, int dir) {
        const int n = g.m_nTickOffset + dir;
        if (n < 0 || n > IntegerRadius() - 10)
            return false;
        g.SetTickOffset(n);
        return true;
    });
    stepped(m_ui->c1322, [](CChartCustomGauge& g, int dir) {
        const int n = g.m_nMajorTickWidth + dir;
        if (n < 1 || n > 20)
            return false;
        g.m_nMajorTickWidth = n;
        // The pen is made anew after the width is stored, not before, so that it is made from the
        // new number. The axis width and the axis colour below keep the same order.
        g.RecreateAxisPen();
        return true;
    });
    stepped(m_ui->c1285, [](CChartCustomGauge& g, int dir) {
        const float offset = g.m_fLabelOffset + float(dir);
        // The limit is the inner end of the major ticks as the gauge has it now, so it moves when
        // the tick length or offset moves that radius. An offset equal to it is still accepted.
        if (offset > g.m_fMajorTickInnerRadius)
            return false;
        g.SetLabelOffset(offset);
        return true;
    });
    stepped(m_ui->c1301, [this](CChartCustomGauge& g, int dir) {
        const int n = g.m_nMinorTickOffset + dir;
        if (n < 1 || n > IntegerRadius() - 10)
            return false;
        g.m_nMinorTickOffset = n;
        // The offset is stored directly, so the two radii derived from it have to be worked out
        // here. With a gauge radius of 100, an offset of 3 and a length of 5, the ticks run from
        // 100 - 4 - 3 = 93 in to 88. The outer radius comes first because the inner one is
        // measured from it.
        g.m_fMinorTickOuterRadius = g.m_fGaugeRadius - 4.0f - float(n);
        g.m_fMinorTickInnerRadius = g.m_fMinorTickOuterRadius - float(g.m_nMinorTickLength);
        return true;
    });
    stepped(m_ui->c1334, [](CChartCustomGauge& g, int dir) {
        const int n = g.m_nAxisWidth + dir;
        if (n < 0 || n > 30)
            return false;
        g.m_nAxisWidth = n;
        g.RecreateAxisPen();
        return true;
    });
    connect(m_ui->c1319, &QPushButton::clicked, this, &CdlgCustomGauge::ChooseTickLabelFont);
    connect(m_ui->c1345, &QAbstractButton::clicked, this, [this] {
        if (CChartCustomGauge* g = WorkingGauge()) {
            g->m_bRotateTickLabels = !g->m_bRotateTickLabels;
            g->UpdateTickLabelFont();
            Repaint();
            UpdateControls();
        }
    });
    const auto placement = [this](int where) {
        if (CChartCustomGauge* g = WorkingGauge()) {
            // The three buttons store -1, 0 or 1. The label font is updated after the placement is
            // stored, and Layout then runs on the face rectangle the gauge already has, so
            // positions are worked out again without resizing it. SetEnables offers these buttons
            // only while the labels are rotated.
            g->m_nTickLabelPlacement = where;
            g->UpdateTickLabelFont();
            g->Layout(g->m_rcFace);
            Repaint();
            UpdateControls();
        }
    };
    connect(m_ui->c1348, &QAbstractButton::clicked, this, [placement] { placement(-1); });
    connect(m_ui->c1347, &QAbstractButton::clicked, this, [placement] { placement(0); });
    connect(m_ui->c1349, &QAbstractButton::clicked, this, [placement] { placement(1); });
    VX_TOGGLE(c1324, m_bShowMinLabel);
    VX_TOGGLE(c1325, m_bShowMaxLabel);
    VX_FOLLOW(c1132, m_bShowMinorTicks);
    VX_COLOUR(c1235, g->SetMinorTickColour(c));
    VX_TOGGLE(c1336, m_bShowScaleAxis);
    // The macro pastes its argument into a block, so two statements can stand here, separated by a
    // semicolon. The colour must be stored before the pen is made anew.
    VX_COLOUR(c1313, g->m_crAxis = c; g->RecreateAxisPen());
}

void CdlgCustomGauge::ConnectValueAndNeedle()
{
    VX_TOGGLE(c1221, m_bShowValue);
    VX_COLOUR(c1251, g->SetValueTextColour(c));
    connect(m_ui->c1291, &QPushButton::clicked, this, &CdlgCustomGauge::ChooseValueFont);
    OnSpin(m_ui->c1353, this, [this](int dir) {
        CChartCustomGauge* g = WorkingGauge();
        if (!g || g->m_nValuePrecision + dir < 0 || g->m_nValuePrecision + dir > 6)
            return;
        g->SetValuePrecision(g->m_nValuePrecision + dir);
        Repaint();
        // Only this box depends on the precision, so its text is written directly and the other
        // controls are not refreshed. The number is read back from the gauge after the setter has
        // run.
        m_ui->c1352->setText(QString::number(g->m_nValuePrecision));
    });
    const auto offset = [this](CSpinArrows* spin, qint32 POINT::*axis) {
        OnSpin(spin, this, [this, axis](int dir) {
            CChartCustomGauge* g = WorkingGauge();
            if (!g)
                return;
            const int n = g->m_ptValueOffset.*axis + dir;
            // The value may lie on either side of its normal place, so the bound is tested on the
            // absolute offset: with IntegerRadius() at 100, each axis runs from -90 to 90.
            if (std::abs(n) > IntegerRadius() - 10)
                return;
            g->m_ptValueOffset.*axis = n;
            Repaint();
            UpdateControls();
        });
    };
    offset(m_ui->c1297, &POINT::x);
    offset(m_ui->c1299, &POINT::y);
    VX_COLOUR(c1233, g->SetNeedleColour(c));
    VX_COLOUR(c1229, g->SetTrackColour(c));
    VX_TOGGLE(c1286, m_bShowCap);
    VX_TOGGLE(c1222, m_bNarrowNeedle);
    VX_COLOUR(c1289, g->SetCapFillColour(c));
    VX_COLOUR(c1290, g->m_crCapBorder = c);
    OnSpin(m_ui->c1288, this, [this](int dir) {
        CChartCustomGauge* g = WorkingGauge();
        if (!g)
            return;
        const int r = g->m_nCapRadius + dir;
        if (r < 2 || r > IntegerRadius())
            return;
        g->m_nCapRadius = r;
        const POINT c = g->m_ptCapCentre;
        // The cap's rectangle is derived from centre and radius and has to follow the new radius.
        // A centre of (100, 100) and a radius of 12 give left and top 88, right and bottom 112.
        // Without this the stored radius and the rectangle would disagree.
        g->m_rcCap = RECT{c.x - r, c.y - r, c.x + r, c.y + r};
        Repaint();
        UpdateControls();
    });
    OnSpin(m_ui->c1293, this, [this](int dir) {
        CChartCustomGauge* g = WorkingGauge();
        if (!g)
            return;
        const int w = g->m_nCapBorderWidth + dir;
        // The border may be as wide as the cap's radius and no wider, so this limit depends on the
        // cap's present size: a radius of 8 allows 0 to 8.
        if (w < 0 || w > g->m_nCapRadius)
            return;
        g->SetCapBorderWidth(w);
        Repaint();
        UpdateControls();
    });
}

void CdlgCustomGauge::ConnectArcs()
{
    // Per row: the show box, the colour button, the width arrows, the radius arrows. The colour
    // button's id also stands last in the row of kArcBoxes, where EditArcRow reads the colour, so
    // the two tables must name the same button.
    static constexpr int kRows[CChartCustomGauge::kRangeArcs][5] = {
        {1250, 1257, 1280, 1276}, {1254, 1261, 1281, 1277}, {1255, 1262, 1282, 1278}, {1256, 1263, 1283, 1279}};
    for (int n = 0; n < CChartCustomGauge::kRangeArcs; ++n) {
        const int* ids = kRows[n];
        connect(vx::Control<QAbstractButton>(*this, ids[0]), &QAbstractButton::clicked, this, [this, n] {
            if (CChartCustomGauge* g = WorkingGauge()) {
                g->m_arcs[n].m_bShown = !g->m_arcs[n].m_bShown;
                // what was typed into the row gives way to the arc's own values
                m_arcTyped[n] = false;
                Repaint();
                UpdateControls();
            }
        });
        connect(vx::Control<CColorButton>(*this, ids[1]), &CColorButton::colorChosen, this, [this, n](COLORREF c) {
            if (CChartCustomGauge* g = WorkingGauge()) {
                g->m_arcs[n].m_crColour = c;
                // The width stays as it is; SetWidth is called after the colour is stored so that
                // it works with the new colour.
                g->m_arcs[n].SetWidth(g->m_arcs[n].m_nPenWidth);
                Repaint();
            }
        });
        OnSpin(vx::Control<CSpinArrows>(*this, ids[2]), this, [this, n](int dir) {
            CChartCustomGauge* g = WorkingGauge();
            if (!g)
                return;
            // A row kept as typed is stepped in its boxes first. True means the click has been
            // dealt with, even when the step was refused, so the arc in the gauge is not stepped
            // behind text that shows something else.
            if (StepTypedArcBox(n, 2, dir, 2, kArcWidthMax))
                return;
            const int w = g->m_arcs[n].m_nPenWidth + dir;
            if (w < 2 || w > kArcWidthMax)
                return;
            g->m_arcs[n].SetWidth(w);
            Repaint();
            UpdateControls();
        });
        OnSpin(vx::Control<CSpinArrows>(*this, ids[3]), this, [this, n](int dir) {
            CChartCustomGauge* g = WorkingGauge();
            if (!g)
                return;
            if (StepTypedArcBox(n, 3, dir, 2, IntegerRadius()))
                return;
            const float r = g->m_arcs[n].m_fRadius + float(dir);
            // Radii are floats here, so the lower test is "above 1": 2 cannot step down to 1, but
            // 2.5 can step down to 1.5. The negated form also refuses a value that is not a
            // number.
            if (!(r > 1.0f) || r > float(IntegerRadius()))
                return;
            g->m_arcs[n].m_fRadius = r;
            g->UpdateRangeArc(n);
            Repaint();
            UpdateControls();
        });
        // kept as typed; in the gauge as soon as the row is valid
        for (int k = 0; k < 4; ++k)
            connect(vx::Control<QLineEdit>(*this, kArcBoxes[n][k]), &QLineEdit::textEdited, this,
                    [this, n] { EditArcRow(n); });
    }
}

void CdlgCustomGauge::ConnectText()
{
    const auto pick = [this] {
        CChartCustomGauge* g = WorkingGauge();
        if (!g)
            return;
        QListWidgetItem* row = m_ui->c1303->currentItem();
        // A list can have a current row that is not selected, so both are checked. With no
        // selected row the gauge's selection is cleared, while m_pSelectedText keeps the last item
        // and the item controls go on acting on it.
        if (!row || !row->isSelected()) {
            g->SelectTextItem(nullptr, false, true);
            return;
        }
        // The row carries a plain pointer to the text item and does not own it. A row must
        // therefore not be picked after its item has been deleted, and the stored type must match
        // this cast exactly.
        m_pSelectedText = static_cast<CGaugeTextItem*>(row->data(Qt::UserRole).value<void*>());
        g->SelectTextItem(m_pSelectedText, true, true);
        Repaint();
        UpdateControls();
    };
    connect(m_ui->c1303, &QListWidget::itemSelectionChanged, this, pick);
    // A double click on a row that is already selected changes no selection, so it needs its own
    // connection to pick the item again.
    connect(m_ui->c1303, &QListWidget::itemDoubleClicked, this, pick);
    connect(m_ui->c1304, &QPushButton::clicked, this, [this] {
        CChartCustomGauge* g = WorkingGauge();
        if (!g)
            return;
        const int r = IntegerRadius();
        // The number is the count before the item is added, so the first one is "Text Item 0".
        // After a deletion a name can come up twice; items are told apart by pointer, not by name.
        // With the centre at (100, 100) and a radius of 100 the new item is placed at (130, 150).
        CGaugeTextItem* item = g->AddTextItem(vx::Format("Text Item %d", g->m_listTextItems.GetCount()),
                                              g->m_ptCentre.x + 30, g->m_ptCentre.y + r / 2, 0, 24);
        g->SelectTextItem(item, true, true);
        Repaint();
        UpdateControls();
    });
    connect(m_ui->c1312, &QPushButton::clicked, this, [this] {
        CChartCustomGauge* g = WorkingGauge();
        if (!g || !m_pSelectedText)
            return;
        // The order matters: the item leaves the gauge's list before it is deleted, so the list
        // does not hold a dead pointer, and m_pSelectedText is cleared before the repaint and
        // refresh. The other item handlers and SetEnables test that pointer.
        g->m_listTextItems.Remove(m_pSelectedText);
        delete m_pSelectedText;
        m_pSelectedText = nullptr;
        Repaint();
        UpdateControls();
    });
    connect(m_ui->c1309, &CColorButton::colorChosen, this, [this](COLORREF c) {
        if (WorkingGauge() && m_pSelectedText) {
            m_pSelectedText->m_crText = c;
            Repaint();
        }
    });
    connect(m_ui->c1310, &QPushButton::clicked, this, [this] {
        if (WorkingGauge() && m_pSelectedText)
            ChooseTextItemFont();
    });
    const auto position = [this](CSpinArrows* spin, bool x) {
        OnSpin(spin, this, [this, x](int dir) {
            if (!WorkingGauge() || !m_pSelectedText)
                return;
            const int r = IntegerRadius();
            const int nx = m_pSelectedText->m_nX + (x ? dir : 0);
            const int ny = m_pSelectedText->m_nY + (x ? 0 : dir);
            // Only the axis being moved is tested, so an item that lies too far along one axis can
            // still be moved along the other. With IntegerRadius() at 100 the largest position is
            // 199.
            if ((x ? nx : ny) >= 2 * r)
                return;
            m_pSelectedText->SetPosition(nx, ny, double(r));
            Repaint();
            UpdateControls();
        });
    };
    position(m_ui->c1306, true);
    position(m_ui->c1308, false);
}

// ---------------------------------------------------------------- range-arc rows as typed

QString CdlgCustomGauge::ReadArcRow(int n, double& start, double& stop, int& width, int& radius) const
{
    // The first thing wrong is reported and the rest is not read. Values read before that point
    // are already in the caller's variables, so a caller may use them only when the returned text
    // is empty.
    const int* ids = kArcBoxes[n];
    const auto text = [this](int id) { return vx::Control<QLineEdit>(*this, id)->text().trimmed(); };
    // The C locale makes the decimal sign a point whatever language the system uses, so "1.5"
    // reads the same everywhere.
    const QLocale c = QLocale::c();
    bool ok = false;
    const QString row = vx::Format("Arc %d: ", n + 1);
    start = c.toDouble(text(ids[0]), &ok);
    if (!ok)
        return row + QStringLiteral("Start is not a number.");
    stop = c.toDouble(text(ids[1]), &ok);
    if (!ok)
        return row + QStringLiteral("Stop is not a number.");
    // Equal angles or values pass: Start 50 with Stop 50 is a valid row, Start 50 with Stop 40 is
    // not.
    if (stop < start)
        return row + QStringLiteral("Stop must not be below Start.");
    width = c.toInt(text(ids[2]), &ok);
    if (!ok || width < 1 || width > kArcWidthMax)
        return row + vx::Format("Width must be a whole number from 1 to %d.", kArcWidthMax);
    // The limit is taken from the gauge as it is now, so the same typed text can change from valid
    // to invalid when the diameter changes. A radius of 120 is refused at a limit of 100 and taken
    // at 150.
    const int r = IntegerRadius();
    radius = c.toInt(text(ids[3]), &ok);
    if (!ok || radius < 2 || radius > r)
        return row + vx::Format("Radius must be a whole number from 2 to %d (the gauge's radius).", r);
    return QString();
}

bool CdlgCustomGauge::EditArcRow(int n)
{
    CChartCustomGauge* g = WorkingGauge();
    if (!g || n < 0 || n >= CChartCustomGauge::kRangeArcs)
        return false;
    double start = 0.0, stop = 0.0;
    int width = 0, radius = 0;
    const bool valid = ReadArcRow(n, start, stop, width, radius).isEmpty();
    // The flag is set before ShowArcHint runs, because the hint looks only at flagged rows. While
    // a row is invalid the gauge keeps the arc it had from the last valid state.
    m_arcTyped[n] = !valid;
    if (valid) {
        // Here radius comes before width, the reverse of ReadArcRow; both are int, so a swap would
        // compile unnoticed. The label has no box in the row and is passed back unchanged, and the
        // colour is taken from the row's button.
        g->SetRangeArc(n, g->m_arcs[n].m_strLabel, start, stop, radius, width,
                       vx::Control<CColorButton>(*this, kArcBoxes[n][4])->Color());
        Repaint();
    }
    ShowArcHint();
    return valid;
}

bool CdlgCustomGauge::StepTypedArcBox(int n, int column, int direction, int lo, int hi)
{
    if (!m_arcTyped[n])
        return false;
    auto* box = vx::Control<QLineEdit>(*this, kArcBoxes[n][column]);
    bool ok = false;
    // A failed conversion yields 0, so 0 plus the direction could look like a real number; `ok`
    // must be tested with the bounds. Text such as "abc" is left as typed. A typed width of 1 can
    // step up to 2, but 2 cannot step down, since the arrows' lower bound is 2.
    const int value = QLocale::c().toInt(box->text().trimmed(), &ok) + direction;
    if (ok && value >= lo && value <= hi) {
        box->setText(QString::number(value));
        // setText does not raise textEdited, so the row has to be checked by hand. If this step
        // made it valid, it goes into the gauge now and its typed flag is cleared.
        EditArcRow(n);
    }
    return true;
}

void CdlgCustomGauge::ShowArcHint()
{
    if (!m_pArcHint)
        return;
    QString why;
    for (int n = 0; n < CChartCustomGauge::kRangeArcs && why.isEmpty(); ++n) {
        double start = 0.0, stop = 0.0;
        int width = 0, radius = 0;
        // The reason is not stored; it is worked out from the boxes each time. The loop stops at
        // the first row with something wrong, so with rows 2 and 4 invalid the label speaks of
        // "Arc 2" until that one is mended. With no reason left the empty text clears the label.
        if (m_arcTyped[n])
            why = ReadArcRow(n, start, stop, width, radius);
    }
    m_pArcHint->setText(why);
}

void CdlgCustomGauge::SetEnables(CChartCustomGauge& g)
{
    // The track controls are the counterpart of needle mode: exactly one of the two drawings is in
    // use, and the track's colours, width and base are offered only for its own mode.
    const bool track = !g.m_bNeedleMode;
    // The casts give a list of different control classes one common type, which the braced list
    // needs. The placement buttons below share a type already and go without.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->c1228), static_cast<QWidget*>(m_ui->c1229),
                       static_cast<QWidget*>(m_ui->c1354), static_cast<QWidget*>(m_ui->c1355),
                       static_cast<QWidget*>(m_ui->c1356)})
        w->setEnabled(track);
    const bool picture = g.m_nFaceFill == GAUGE_FACE_PICTURE;
    for (QWidget* w : {static_cast<QWidget*>(m_ui->c1328), static_cast<QWidget*>(m_ui->c1154),
                       static_cast<QWidget*>(m_ui->c1330), static_cast<QWidget*>(m_ui->c1331),
                       static_cast<QWidget*>(m_ui->c1337), static_cast<QWidget*>(m_ui->c1338),
                       static_cast<QWidget*>(m_ui->c1339), static_cast<QWidget*>(m_ui->c1340),
                       static_cast<QWidget*>(m_ui->c1341), static_cast<QWidget*>(m_ui->c1342),
                       static_cast<QWidget*>(m_ui->c1343), static_cast<QWidget*>(m_ui->c1344)})
        w->setEnabled(picture);
    m_ui->c1230->setEnabled(!g.m_bTransparent);
    m_ui->c1302->setEnabled(!g.m_bTransparent);
    for (QWidget* w : {m_ui->c1348, m_ui->c1347, m_ui->c1349})
        w->setEnabled(g.m_bRotateTickLabels);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->c1287), static_cast<QWidget*>(m_ui->c1288),
                       static_cast<QWidget*>(m_ui->c1289), static_cast<QWidget*>(m_ui->c1290),
                       static_cast<QWidget*>(m_ui->c1292), static_cast<QWidget*>(m_ui->c1293)})
        w->setEnabled(g.m_bShowCap);
    // This relies on m_pSelectedText being null when no item exists to act on, which is why
    // deleting an item has to clear it before the controls are refreshed.
    const bool item = m_pSelectedText != nullptr;
    for (QWidget* w : {static_cast<QWidget*>(m_ui->c1309), static_cast<QWidget*>(m_ui->c1305),
                       static_cast<QWidget*>(m_ui->c1306), static_cast<QWidget*>(m_ui->c1307),
                       static_cast<QWidget*>(m_ui->c1308), static_cast<QWidget*>(m_ui->c1310),
                       static_cast<QWidget*>(m_ui->c1311), static_cast<QWidget*>(m_ui->c1312)})
        w->setEnabled(item);
}

#undef VX_TOGGLE
#undef VX_FOLLOW
#undef VX_COLOUR
