#include "links/CompanionDispatcher.h"

#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/DataTargetBase.h"
#include "links/FrameLinks.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// Send modes of an output window that a companion output can trigger.
constexpr qint32 kSendWhenValue = 1;    // its slot's command goes out when a value arrives
constexpr qint32 kSendComposed = 2;     // it feeds one value of its command

// Tab of the activity log for the link's traffic, and for the simulation values.
constexpr int kLinkTab = 2;
constexpr int kSimulationTab = 1;

// An announced value as an integer: truncated toward zero, clamped to the int range
// (a wire value such as 1e300 or "nan" must not be converted unchecked).
qint32 TruncatedValue(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return qint32(value);
}

// A value as the single-precision number that commands carry; past the float
// range it becomes an infinity rather than an undefined conversion.
float SingleValue(double value)
{
    if (std::isfinite(value) && std::fabs(value) > double(FLT_MAX))
        return value > 0 ? INFINITY : -INFINITY;
    return float(value);
}

// The sentence as the activity log shows it: without its line end.
QString LogText(const QString& text)
{
    QString line = text;
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

// A keyword of the companion's announcements: each writes "<name> received from
// BVX21..." to the trace, is rendered and logged to the link tab, unless the
// sentence has fewer fields than it reads.
struct CCompanionDispatcher::Keyword
{
    const char* name;
    int fields;
    void (CCompanionDispatcher::*action)(CSystem&, const QStringList&);
};

const CCompanionDispatcher::Keyword CCompanionDispatcher::s_keywords[] = {
    {"$BVX_PRESENT", 0, &CCompanionDispatcher::OnPresent},
    {"$BVX_SHUTDOWN", 0, &CCompanionDispatcher::OnShutdown},
    {"$BVX_COUNTIO", 2, &CCompanionDispatcher::OnCountIo},
    {"$BVX_ODETAIL", 3, &CCompanionDispatcher::OnOutputDetail},
    {"$BVX_IDETAIL", 3, &CCompanionDispatcher::OnInputDetail},
    {"$BVX_SIMSTOPPED", 0, &CCompanionDispatcher::OnSimStopped},
    {"$BVX_ENABLED", 0, &CCompanionDispatcher::OnEnabled},
    {"$BVX_DISABLED", 0, &CCompanionDispatcher::OnDisabled},
};

CCompanionDispatcher::CCompanionDispatcher(CFrameLinks& frame)
    : m_frame(frame), m_pSelf(std::make_shared<CCompanionDispatcher*>(this))
{
}

CCompanionDispatcher::~CCompanionDispatcher() = default;

bool CCompanionDispatcher::OpenLink(const QString& configPath)
{
    CUDPManager& link = m_frame.m_udpManager;
    link.ReadLinkConfig(configPath);
    link.CreateLinkSockets();
    if (!BindLink()) {
        vx::Trace(lcLinks, QStringLiteral("OnInitDialogError: UDP Manager could not bind socket.\n"));
        return false;
    }
    return true;
}

bool CCompanionDispatcher::BindLink()
{
    const std::weak_ptr<CCompanionDispatcher*> self = m_pSelf;
    return m_frame.m_udpManager.UDP_BindSocket([self] {
        if (const auto alive = self.lock())
            (*alive)->OnCompanionLinkMessage(LINK_READ);
    });
}

int CCompanionDispatcher::OnCompanionLinkMessage(int event)
{
    switch (event) {
    case LINK_ACCEPT:
        vx::Trace(lcLinks, QStringLiteral("* HOST UDP FD_ACCEPT: Connection was made\n"));
        return 0;
    case LINK_CONNECT:
        vx::Trace(lcLinks, QStringLiteral("* HOST UDP FD_CONNECT: Connection was made successfully\n"));
        return 0;
    case LINK_READ:
        break;
    default:
        return 0;
    }

    CSystem* system = m_frame.m_pSystem;
    if (!system)
        return 0;   // without a document the sentence is left to the link, which discards it

    CUDPManager& link = m_frame.m_udpManager;
    QString text, keyword;
    QStringList fields;
    const qint64 foreignBefore = link.m_nForeignDropped;
    if (!link.ReceiveLinkMessage(text, keyword, fields)) {
        // a stranger's datagram changes nothing at all, not even the canvas
        if (link.m_nForeignDropped == foreignBefore && !system->SimulationSenderRuns())
            RenderAndPresent();
        return 0;
    }
    link.CountLinkRate();
    Dispatch(*system, text, keyword, fields);
    return 0;
}

void CCompanionDispatcher::Dispatch(CSystem& system, const QString& text, const QString& keyword,
                                    const QStringList& fields)
{
    if (!keyword.startsWith(QLatin1Char('$')))
        return;

    if (keyword.startsWith(QLatin1String("$O"))) {
        // the companion's single output value for the first input window; case matters here
        if (fields.isEmpty())
            return;
        const double value = vx::ToDouble(fields.at(0));
        vx::ModelLocker lock(vx::ModelLock());
        if (CUDPGauge* window = system.m_listInputWindows.FirstAs<CUDPGauge>())
            window->m_dValue = value;
        return;
    }

    {
        vx::ModelLocker lock(vx::ModelLock());
        system.m_bCompanionPresent = true;
    }
    const auto is = [&keyword](const char* name) { return keyword.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };

    if (is("$VHVL3")) {
        if (fields.size() >= 2)
            OnCommandLine(fields.at(0), fields.at(1));
        return;
    }
    if (is("$BVX_SIM")) {
        {
            vx::ModelLocker lock(vx::ModelLock());
            system.m_bSimulating = true;
        }
        if (system.SimulationSenderRuns() || fields.size() < 3)
            return;
        RenderAndPresent();
        vx::WriteOutput(kSimulationTab, LogText(text));
        return;
    }
    if (is("$BVX_OUT")) {
        bool receive = false;
        {
            vx::ModelLocker lock(vx::ModelLock());
            system.m_bSimulating = true;
            receive = system.m_bReceiveCompanionOutputs;
        }
        if (receive && fields.size() >= 3)
            ApplyCompanionOutput(system, vx::ToInt(fields.at(1)), vx::ToDouble(fields.at(2)));
        return;
    }
    for (const Keyword& k : s_keywords) {
        if (!is(k.name))
            continue;
        if (fields.size() < k.fields)
            return;
        vx::Trace(lcLinks, QStringLiteral("%1 received from BVX21...\n").arg(QLatin1String(k.name)));
        (this->*k.action)(system, fields);
        RenderAndPresent();
        vx::WriteOutput(kLinkTab, LogText(text));
        return;
    }
    // any other keyword is only shown
    vx::WriteOutput(kLinkTab, LogText(text));
}

void CCompanionDispatcher::OnCommandLine(const QString& command, const QString& data)
{
    QString line = QStringLiteral("VHVL3 Command Received: Cmd = %1, Data1 = %2").arg(command, data);
    RenderAndPresent();
    if (command.compare(QLatin1String("cmdsim"), Qt::CaseInsensitive) == 0) {
        CFrameLinks* frame = &m_frame;
        if (data.compare(QLatin1String("start"), Qt::CaseInsensitive) == 0) {
            line += QStringLiteral(" [STARTING SIM]");
            frame->Post([frame] { frame->Hooks().StartLiveSystem(); });   // WM_START_LIVE_SYSTEM
        } else if (data.compare(QLatin1String("stop"), Qt::CaseInsensitive) == 0) {
            line += QStringLiteral(" [STOPPING SIM]");
            frame->Post([frame] { frame->Hooks().StopLiveSystem(); });    // WM_STOP_LIVE_SYSTEM
        }
    }
    vx::WriteOutput(kLinkTab, line);
}

void CCompanionDispatcher::ApplyCompanionOutput(CSystem& system, qint32 outputId, double value)
{
    vx::ModelLocker lock(vx::ModelLock());
    COutputWindow* window = system.FindOutputWindowByCompanionId(outputId);
    if (!window)
        return;

    int slot = 0;
    if (window->m_nKind == OUTPUTWIN_FOURWAY) {
        slot = window->FindDirectionById(outputId);
        if (slot <= 0)
            return;
        window->m_Slots[slot].dValue = value;
    } else {
        window->m_dValue = value;
    }

    if (window->m_nSendMode == kSendWhenValue) {
        if (value == 0.0)
            return;
        if (CUDPTargetCommand* command = window->GetCommand(slot))
            command->m_bActive = true;   // the target's sender sends it on its next pass
    } else if (window->m_nSendMode == kSendComposed) {
        CUDPTargetCommand* command = window->GetCommand(0);
        if (!command || !command->SetArrivedValue(window->m_nValueIndex, SingleValue(window->m_dValue)))
            return;
        // composed once every value has arrived (or is not in use); a serial target
        // composes through the same shared routine
        if (command->m_nPendingMask == 0xFF && window->m_pTarget) {
            window->m_pTarget->BuildCommandText(*command);
            command->m_bActive = true;
        }
    }
}

void CCompanionDispatcher::RenderAndPresent()
{
    // a burst of sentences (a command flood, an announcement of many outputs) is
    // drawn once per refresh, not once per sentence
    m_frame.RequestRender();
}

void CCompanionDispatcher::OnPresent(CSystem& system, const QStringList&)
{
    {
        vx::ModelLocker lock(vx::ModelLock());
        system.m_bCompanionPresent = true;
    }
    // the counts that bound the lists come again with its answer to the query
    system.SetAnnouncedCompanionCounts(-1, -1);
    system.ClearCompanionDescriptors();
    m_frame.m_udpManager.SendQueryInOut();
}

void CCompanionDispatcher::OnShutdown(CSystem& system, const QStringList&)
{
    system.SetAnnouncedCompanionCounts(-1, -1);
    system.ClearCompanionDescriptors();
    vx::ModelLocker lock(vx::ModelLock());
    system.m_bCompanionPresent = false;
}

void CCompanionDispatcher::OnCountIo(CSystem& system, const QStringList& fields)
{
    {
        vx::ModelLocker lock(vx::ModelLock());
        system.m_nCompanionOutputCount = vx::ToInt(fields.at(0));
        system.m_nCompanionInputCount = vx::ToInt(fields.at(1));
    }
    system.SetAnnouncedCompanionCounts(system.m_nCompanionOutputCount, system.m_nCompanionInputCount);
    system.ClearCompanionDescriptors();
    m_frame.m_udpManager.SendQueryInputs();
    m_frame.m_udpManager.SendQueryOutputs();
}

void CCompanionDispatcher::OnOutputDetail(CSystem& system, const QStringList& fields)
{
    system.AddCompanionOutput(vx::ToInt(fields.at(0)), fields.at(1), TruncatedValue(vx::ToDouble(fields.at(2))));
}

void CCompanionDispatcher::OnInputDetail(CSystem& system, const QStringList& fields)
{
    system.AddCompanionInput(vx::ToInt(fields.at(0)), fields.at(1), TruncatedValue(vx::ToDouble(fields.at(2))));
}

void CCompanionDispatcher::OnSimStopped(CSystem& system, const QStringList&)
{
    vx::ModelLocker lock(vx::ModelLock());
    system.m_bSimulating = false;
}

void CCompanionDispatcher::OnEnabled(CSystem& system, const QStringList&)
{
    {
        vx::ModelLocker lock(vx::ModelLock());
        system.m_bCompanionEnabled = true;
    }
    m_frame.m_udpManager.SendQueryInOut();
}

void CCompanionDispatcher::OnDisabled(CSystem& system, const QStringList&)
{
    vx::ModelLocker lock(vx::ModelLock());
    system.m_bCompanionEnabled = false;
}
