#include "canvas/StatusOverlay.h"

#include "display/FontSet.h"
#include "display/ImageLists.h"
#include "links/DataSender.h"
#include "links/FrameLinks.h"
#include "model/HitRecord.h"
#include "model/System.h"
#include "platform/Numbers.h"

#include <QPainter>

namespace {

// Run-button frames, shared by all overlays: right 0..5, left 7..12.
int s_nRightFrame = 0;
int s_nLeftFrame = 7;

constexpr unsigned kLine = DT_SINGLELINE | DT_NOCLIP;

enum Lamp : int { LAMP_UNAVAILABLE = 47, LAMP_PAUSED = 48, LAMP_OFF = 49, LAMP_ON = 50 };

RECT Deflated(const RECT& r, int dx, int dy)
{
    return RECT{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

// A third of the rectangle's width: column 0, 1 or 2.
RECT Column(const RECT& r, int i)
{
    const int w = r.Width() / 3;
    return RECT{r.left + i * w, r.top, r.left + (i + 1) * w, r.bottom};
}

} // namespace

void StatusPanel::Set(const RECT& rect, const QString& title)
{
    m_rect = rect;
    m_strTitle = title;
    m_rcTitle = RECT{rect.left, rect.top + 2, rect.right, rect.top + 16};
    m_rcBody = RECT{rect.left, m_rcTitle.bottom, rect.right, rect.bottom};
}

CStatusOverlay::CStatusOverlay() = default;

int CStatusOverlay::RightFrame()
{
    return s_nRightFrame;
}

int CStatusOverlay::LeftFrame()
{
    return s_nLeftFrame;
}

int CStatusOverlay::Initialize(CFrameLinks* frame, CFontSet* fonts, const RECT& rect)
{
    m_pFrame = frame;
    m_pFonts = fonts;
    m_bInitialized = true;
    Layout(rect);
    return 0;
}

int CStatusOverlay::Layout(const RECT& rect)
{
    const int w = rect.Width();
    const int h = rect.Height();
    if (w <= 0 || h <= 0)
        return 0;
    m_buffer = QImage(w, h, QImage::Format_RGB32);
    m_rcOverlay = rect;
    m_rcBuffer = RECT{0, 0, w, h};
    const int pw = qMin((w - 120) / 2, 450);
    const int rest = qMax(w - 2 * pw, 148);
    StatusPanel& left = m_panels[PANEL_PRODUCT];
    StatusPanel& middle = m_panels[PANEL_PROJECT];
    StatusPanel& right = m_panels[PANEL_COMPANION];
    left.Set(RECT{0, 0, pw, h}, QStringLiteral("Vistrel Status"));
    middle.Set(RECT{pw + 8, 0, pw + rest - 8, h}, QStringLiteral("Current Project"));
    // no title shows above the middle panel
    middle.m_rcTitle = RECT{middle.m_rect.left, -18, middle.m_rect.right, 0};
    right.Set(RECT{qMax(w - pw, middle.m_rect.right + 8), 0, w, h}, QStringLiteral("Brenvix Status"));
    for (StatusPanel* panel : {&left, &middle, &right})
        panel->m_nTitleFormat = 1;

    RECT b = Deflated(middle.m_rcBody, 8, 10);
    if (b.Width() > 240) {
        const int centre = (b.left + b.right) / 2;
        b.left = centre - 120;
        b.right = centre + 120;
    }
    m_rcRightRun = RECT{b.right - 24, b.top - 2, b.right, b.bottom - 2};
    m_rcLeftRun = RECT{b.left, b.top - 2, b.left + 24, b.bottom - 2};
    RECT demo = middle.m_rcBody;
    demo.Offset(0, -6);
    m_rcDemo = Deflated(demo, 12, 0);
    Render();
    return 1;
}

bool CStatusOverlay::Live() const
{
    const CSystem* system = m_pFrame ? m_pFrame->m_pSystem : nullptr;
    return system && system->SimulationSenderRuns();
}

void CStatusOverlay::Text(QPainter& painter, const QString& text, const RECT& rect, unsigned format)
{
    m_texts << text;
    if (!m_bListOnly)
        CTGraphics::DrawText(painter, text, rect, format);
}

int CStatusOverlay::TextWidth(const QPainter& painter, const QString& text)
{
    return painter.fontMetrics().horizontalAdvance(text);
}

void CStatusOverlay::FittedText(QPainter& painter, const QString& text, const QString& shorter, const RECT& rect,
                                unsigned format)
{
    // the label is what the panel shows; narrow room draws the shorter one, then cuts it
    m_texts << text;
    if (m_bListOnly)
        return;
    const QString& shown = TextWidth(painter, text) <= rect.Width() || shorter.isEmpty() ? text : shorter;
    CTGraphics::DrawText(painter, shown, rect, (format & ~unsigned(DT_NOCLIP)) | DT_END_ELLIPSIS);
}

void CStatusOverlay::Lamp(QPainter& painter, int lamp, int x, int y)
{
    m_lamps << LampAt{lamp, x, y};
    if (!m_bListOnly)
        vx::DrawListImage(painter, vx::IMAGES_16, lamp, x, y);
}

void CStatusOverlay::Render()
{
    if (m_buffer.isNull())
        return;
    m_texts.clear();
    m_lamps.clear();
    m_buffer.fill(vx::ToQColor(m_crBackground));
    QPainter painter(&m_buffer);
    DrawPanels(painter);
    CTGraphics::DrawSunkenEdge(painter, m_rcBuffer);
    m_shownTexts = m_texts;
    m_shownLamps = m_lamps;
    m_nShownRight = s_nRightFrame;
    m_nShownLeft = s_nLeftFrame;
}

bool CStatusOverlay::RenderLive()
{
    if (m_buffer.isNull())
        return false;
    // list what a render would show now, with the buttons' frames it would take
    const int right = s_nRightFrame;
    const int left = s_nLeftFrame;
    m_texts.clear();
    m_lamps.clear();
    {
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        painter.setClipRect(QRect(0, 0, 0, 0));   // lists only: nothing reaches a pixel
        m_bListOnly = true;
        DrawPanels(painter);
        m_bListOnly = false;
    }
    const int nextRight = s_nRightFrame;
    const int nextLeft = s_nLeftFrame;
    s_nRightFrame = right;
    s_nLeftFrame = left;
    const bool sameText = m_texts == m_shownTexts && m_lamps.size() == m_shownLamps.size()
                          && std::equal(m_lamps.begin(), m_lamps.end(), m_shownLamps.begin(),
                                        [](const LampAt& a, const LampAt& b) {
                                            return a.lamp == b.lamp && a.x == b.x && a.y == b.y;
                                        });
    if (!sameText) {
        Render();
        return true;
    }
    s_nRightFrame = nextRight;
    s_nLeftFrame = nextLeft;
    if (nextRight == m_nShownRight && nextLeft == m_nShownLeft)
        return false;
    QPainter painter(&m_buffer);
    if (nextRight != m_nShownRight)
        DrawRunButton(painter, nextRight, m_rcRightRun, m_underRight, false);
    if (nextLeft != m_nShownLeft)
        DrawRunButton(painter, nextLeft, m_rcLeftRun, m_underLeft, false);
    m_nShownRight = nextRight;
    m_nShownLeft = nextLeft;
    return true;
}

void CStatusOverlay::DrawRunButton(QPainter& painter, int frame, const RECT& button, QImage& under, bool keepUnder)
{
    if (m_bListOnly)
        return;
    // what lies under the button is kept on a full render and put back before a new frame
    const QRect cell(button.left, button.top, vx::ImageListCellWidth(vx::IMAGES_RUN),
                     vx::ImageListCellHeight(vx::IMAGES_RUN));
    if (keepUnder)
        under = m_buffer.copy(cell);
    else if (!under.isNull())
        painter.drawImage(cell.topLeft(), under);
    vx::DrawListImage(painter, vx::IMAGES_RUN, frame, button.left, button.top);
}

void CStatusOverlay::DrawPanels(QPainter& painter)
{
    CTGraphics::GradientFillRect(painter, m_rcBuffer, kTop, kBottom, true);
    if (m_pFonts)
        painter.setFont(m_pFonts->Font(CFontSet::FONT_12_BOLD));
    painter.setPen(Qt::white);
    for (int i : {PANEL_PRODUCT, PANEL_COMPANION, PANEL_PROJECT}) {
        const StatusPanel& panel = m_panels[i];
        CTGraphics::FillSolidRect(painter, panel.m_rcTitle, kTop);
        Text(painter, panel.m_strTitle, panel.m_rcTitle,
             (panel.m_nTitleFormat == 1 ? DT_CENTER : DT_LEFT) | DT_VCENTER | kLine);
        CTGraphics::Draw3dRect(painter, panel.m_rcBody, 0x5C5C5C, 0xEAEAEA);
    }
    DrawProject(painter);
    DrawCompanion(painter);
    DrawProduct(painter);
}

void CStatusOverlay::DrawProject(QPainter& painter)
{
    const StatusPanel& panel = m_panels[PANEL_PROJECT];
    const RECT& body = panel.m_rcBody;
    const QString address = m_strAddress.isEmpty() ? QStringLiteral("No connection") : m_strAddress;
    const QString ip = QStringLiteral("IP Address: %1").arg(address);
    // left of the run buttons when it fits there, else between them
    RECT ipRect{body.left + 2, body.top + 2, m_rcLeftRun.left - 2, body.top + 16};
    unsigned ipFormat = DT_LEFT;
    if (TextWidth(painter, ip) > ipRect.Width()) {
        ipRect = RECT{m_rcLeftRun.right + 2, body.top + 2, m_rcRightRun.left - 2, body.top + 16};
        ipFormat = DT_CENTER;
    }
    FittedText(painter, ip, address, ipRect, ipFormat | kLine);

    const bool live = Live();
    if (live)
        s_nRightFrame = s_nRightFrame >= 5 ? 0 : s_nRightFrame + 1;
    else
        s_nRightFrame = 0;
    DrawRunButton(painter, s_nRightFrame, m_rcRightRun, m_underRight, true);

    const CSystem* system = m_pFrame ? m_pFrame->m_pSystem : nullptr;
    const bool demo = system && system->m_bDemoMode;
    painter.save();
    painter.setPen(vx::ToQColor(demo ? 0x00CC99 : 0x002F00));
    // drawn between the run buttons, which reach down beside it
    const RECT demoRect{qMax(m_rcDemo.left, m_rcLeftRun.right + 2), m_rcDemo.top,
                        qMin(m_rcDemo.right, m_rcRightRun.left - 2), m_rcDemo.bottom};
    FittedText(painter, demo ? QStringLiteral("Demo Mode: ON") : QStringLiteral("Demo Mode: OFF"),
               demo ? QStringLiteral("Demo: ON") : QStringLiteral("Demo: OFF"), demoRect,
               DT_CENTER | DT_BOTTOM | kLine);
    painter.restore();

    if (live)
        s_nLeftFrame = s_nLeftFrame >= 12 || s_nLeftFrame < 7 ? 7 : s_nLeftFrame + 1;
    else
        s_nLeftFrame = 7;
    DrawRunButton(painter, s_nLeftFrame, m_rcLeftRun, m_underLeft, true);

    QString name = m_strProjectTitle.mid(m_strProjectTitle.lastIndexOf(QLatin1Char('\\')) + 1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty())
        name = QStringLiteral("Untitled.bvxl");
    RECT file = Deflated(body, 4, 6);
    file.bottom -= 8;
    file.left = qMax(file.left, m_rcLeftRun.right + 2);
    file.right = qMin(file.right, m_rcRightRun.left - 2);
    FittedText(painter, name, QString(), file, DT_CENTER | DT_VCENTER | kLine);
}

void CStatusOverlay::DrawCompanion(QPainter& painter)
{
    const bool wide = IsWide();
    const RECT area = Deflated(m_panels[PANEL_COMPANION].m_rcBody, 4, 6);
    const CSystem* system = m_pFrame ? m_pFrame->m_pSystem : nullptr;

    const RECT c1 = Column(area, 0);
    const RECT line1{c1.left + 22, c1.top, c1.right, c1.top + 16};
    const RECT line2{c1.left + 22, c1.top + 20, c1.right, c1.top + 36};
    if (system && system->m_bCompanionPresent) {
        Lamp(painter, LAMP_ON, c1.left + 2, c1.top);
        if (wide)
            Text(painter, QStringLiteral("Present"), line1, DT_LEFT | kLine);
        const bool simulating = system->m_bSimulating;
        Lamp(painter, simulating ? LAMP_ON : LAMP_OFF, c1.left + 2, c1.top + 20);
        if (wide)
            Text(painter, simulating ? QStringLiteral("Simulating") : QStringLiteral("Not Simulating"), line2,
                 DT_LEFT | DT_BOTTOM | kLine);
    } else {
        Lamp(painter, LAMP_UNAVAILABLE, c1.left + 2, c1.top);
        if (wide)
            Text(painter, QStringLiteral("Not Detected"), line1, DT_LEFT | kLine);
        Lamp(painter, LAMP_UNAVAILABLE, c1.left + 2, c1.top + 20);
        if (wide)
            Text(painter, QStringLiteral("Not Simulating"), line2, DT_LEFT | DT_BOTTOM | kLine);
    }

    const RECT c2 = Column(area, 1);
    const int inputs = system ? system->m_nCompanionInputCount : 0;
    const int outputs = system ? system->m_nCompanionOutputCount : 0;
    const QString inputsText = (wide ? QStringLiteral("Inputs Avail: %1") : QStringLiteral("Inputs: %1")).arg(inputs);
    const QString outputsText =
        (wide ? QStringLiteral("Outputs Avail: %1") : QStringLiteral("Outputs: %1")).arg(outputs);
    Text(painter, inputsText, RECT{c2.left, c2.top, c2.right, c2.top + 16}, DT_LEFT | kLine);
    Text(painter, outputsText, RECT{c2.left, c2.bottom - 16, c2.right, c2.bottom}, DT_LEFT | DT_BOTTOM | kLine);

    const RECT c3 = Column(area, 2);
    const CUDPManager* link = m_pFrame ? &m_pFrame->m_udpManager : nullptr;
    const int sendPort = link ? link->m_nSendPort : 0;
    const int receivePort = link ? link->m_nReceivePort : 0;
    const CMyThread* sender = system ? system->GetSimulationSender() : nullptr;
    const bool entered = ReadSender(sender).loopEntered;
    // the right-aligned port lines end where the counts of the middle column end
    const int sendFrom = c2.left + TextWidth(painter, inputsText) + 8;
    const int listenFrom = c2.left + TextWidth(painter, outputsText) + 8;
    const QString sendShort = QStringLiteral("Send on: %1").arg(sendPort);
    const QString listenShort = QStringLiteral("Listen on: %1").arg(receivePort);
    FittedText(painter, wide ? QStringLiteral("Send to BVX on port: %1").arg(sendPort) : sendShort, sendShort,
               RECT{sendFrom, c3.top, c3.right - 20, c3.top + 16}, DT_RIGHT | kLine);
    Lamp(painter, entered ? LAMP_ON : LAMP_OFF, c3.right - 17, c3.top);
    FittedText(painter, wide ? QStringLiteral("Listen to BVX on port: %1").arg(receivePort) : listenShort,
               listenShort, RECT{listenFrom, c3.bottom - 16, c3.right - 20, c3.bottom}, DT_RIGHT | DT_BOTTOM | kLine);
    Lamp(painter, link && link->m_bNotifying ? LAMP_ON : LAMP_OFF, c3.right - 17, c3.top + 20);
}

SenderState CStatusOverlay::ReadSender(const CMyThread* sender)
{
    SenderState s;
    if (!sender)
        return s;
    s.exists = true;
    s.running = sender->IsRunning();
    s.paused = sender->IsPaused();
    s.stopRequested = sender->IsStopRequested();
    if (const auto* data = dynamic_cast<const CDataSender*>(sender)) {
        s.loopEntered = data->IsLoopActive();
        s.waiting = data->IsWaiting();
        s.passes = data->GetPassCount();
    } else {
        s.loopEntered = sender->IsLaunched() && !sender->HasEnded();
    }
    return s;
}

SenderLamp CStatusOverlay::SenderLine(const SenderState& s, double rate, bool wide)
{
    if (!s.exists)
        return {LAMP_UNAVAILABLE, QStringLiteral("No Sender Yet")};
    if (!s.loopEntered)
        return {LAMP_UNAVAILABLE, QStringLiteral("Not-INIT n: %1").arg(s.passes)};
    if (s.waiting && !(s.paused && !s.stopRequested))
        return {LAMP_OFF, QStringLiteral("Ready n: %1").arg(s.passes)};
    if (s.running)
        return {LAMP_ON, wide ? vx::Format("Running: %d, %0.1f dg/sec", s.passes, rate)
                              : vx::Format("%d, %0.1f dg/sec", s.passes, rate)};
    return {LAMP_PAUSED, QStringLiteral("Paused n: %1").arg(s.passes)};
}

void CStatusOverlay::DrawProduct(QPainter& painter)
{
    const bool wide = IsWide();
    const RECT area = Deflated(m_panels[PANEL_PRODUCT].m_rcBody, 4, 6);
    const CUDPManager* link = m_pFrame ? &m_pFrame->m_udpManager : nullptr;
    const CSystem* system = m_pFrame ? m_pFrame->m_pSystem : nullptr;

    const RECT c1 = Column(area, 0);
    const bool steps[3] = {link && link->m_bReuseSet, link && link->m_bBound, link && link->m_bNotifying};
    const char* letters[3] = {"W", "B", "A"};
    for (int i = 0; i < 3; ++i) {
        Lamp(painter, steps[i] ? LAMP_ON : LAMP_OFF, c1.left + 2 + 30 * i, c1.top);
        Text(painter, QString::fromLatin1(letters[i]),
             RECT{c1.left + 14 + 30 * i + 2, c1.top, c1.left + 30 * (i + 1) + 2, c1.top + 16}, DT_LEFT | kLine);
    }
    const SenderState state = ReadSender(system ? system->GetSimulationSender() : nullptr);
    const SenderLamp line = SenderLine(state, link ? link->m_dLinkRate : 0.0, wide);
    Lamp(painter, line.lamp, c1.left + 2, c1.top + 20);
    const RECT c2 = Column(area, 1);
    // the line ends before the middle column's text on the same row
    FittedText(painter, line.text, SenderLine(state, link ? link->m_dLinkRate : 0.0, false).text,
               RECT{c1.left + 22, c1.top + 20, c2.left - 6, c1.top + 36}, DT_LEFT | kLine);

    const int sources = m_pFrame ? m_pFrame->m_dataSourceMgr.GetCount() : 0;
    const int targets = link ? link->m_targets.GetCount() : 0;
    const QString sourcesText = (wide ? QStringLiteral("Data Sources: %1") : QStringLiteral("Sources: %1")).arg(sources);
    const QString targetsText = (wide ? QStringLiteral("Data Targets: %1") : QStringLiteral("Targets: %1")).arg(targets);
    Text(painter, sourcesText, RECT{c2.left, c2.top, c2.right, c2.top + 16}, DT_LEFT | kLine);
    Text(painter, targetsText, RECT{c2.left, c2.bottom - 16, c2.right, c2.bottom}, DT_LEFT | DT_BOTTOM | kLine);

    RECT c3 = Column(area, 2);
    c3.bottom -= 4;
    const int elements = system ? system->m_nActiveDataElements : 0;
    const int commands = system ? system->m_nActiveCommands : 0;
    FittedText(painter, QStringLiteral("Active Data Elements: %1").arg(elements),
               QStringLiteral("Elements: %1").arg(elements),
               RECT{c2.left + TextWidth(painter, sourcesText) + 8, c3.top, c3.right, c3.top + 16}, DT_RIGHT | kLine);
    FittedText(painter, QStringLiteral("Active Commands: %1").arg(commands),
               QStringLiteral("Commands: %1").arg(commands),
               RECT{c2.left + TextWidth(painter, targetsText) + 8, c3.bottom - 16, c3.right, c3.bottom},
               DT_RIGHT | DT_BOTTOM | kLine);
}

int CStatusOverlay::HitTest(int x, int y, HitRecord& record)
{
    if (!m_rcOverlay.PtInRect(x, y))
        return 0;
    // the buttons are laid out in overlay coordinates
    const int px = x - m_rcOverlay.left;
    const int py = y - m_rcOverlay.top;
    int result = 0;
    if (m_rcRightRun.PtInRect(px, py)) {
        record.m_nType = HIT_RUN_RIGHT;
        result = 1;
    } else if (m_rcLeftRun.PtInRect(px, py)) {
        record.m_nType = HIT_RUN_LEFT;
        result = -1;
    } else if (m_rcDemo.PtInRect(px, py)) {
        record.m_nType = HIT_DEMO;
        result = -2;
    }
    if (result)
        record.m_pObject = this;
    return result;
}
