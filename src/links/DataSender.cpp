/*
 * Sends composed commands and live values from a worker thread in short passes. RunLoops waits for
 * release, then alternates RunPass with a sleep; RunPass serves the target's windows and condition
 * messages or, without a target, forwards values to the companion. A window command goes through
 * FillSendBuffer, then the UDP or serial route, then AfterSend. The setters take no lock, so they
 * have to be called before the launch. RunPass holds the model lock while the send methods take it
 * again, so that lock must be re-entrant.
 */
#include "links/DataSender.h"

#include "charts/Chart.h"
#include "charts/ChartCondition.h"
#include "charts/ChartTrace.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/DataTargetBase.h"
#include "links/FrameLinks.h"
#include "links/UDPManager.h"
#include "links/UDPTarget.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

// The value a trace pushed last; 0 while it holds none.
double LatestValue(const ChartTrace& trace)
{
    // Three held values put the latest at index 2. The check covers an empty trace as well as a
    // count larger than the vector.
    const int held = trace.Held();
    if (held < 1 || size_t(held) > trace.m_values.size())
        return 0.0;
    return trace.m_values[size_t(held - 1)];
}

int OutputTextLength(const CUDPTargetCommand& command)
{
    return int(strnlen(command.m_outputBuffer, sizeof command.m_outputBuffer));
}

// The passes format on the stack: std::to_chars writes "%.*f" as printf does in
// the C locale, without the locale switch and the strings of vx::Format.
char* PutFixed(char* at, char* end, double value, int decimals)
{
    // to_chars writes no terminating zero, so callers work with the returned end pointer. Decimals
    // outside 0 to 20 are clamped, and null tells the caller that the number did not fit.
    const auto r = std::to_chars(at, end, value, std::chars_format::fixed, qBound(0, decimals, 20));
    return r.ec == std::errc() ? r.ptr : nullptr;
}

// "$<keyword>,<id>,<value as %f>*cc\n" into the buffer; its length, or -1 when it
// does not fit (it always does: the longest number takes some 320 bytes).
int ComposeIdValueSentence(char (&buffer)[CDataSender::kTextBytes], const char* keyword, qint32 id, double value)
{
    char* const end = buffer + sizeof buffer;
    const size_t keywordLength = strlen(keyword);
    if (keywordLength + 3 >= sizeof buffer)
        return -1;
    char* p = buffer;
    *p++ = '$';
    std::memcpy(p, keyword, keywordLength);
    p += keywordLength;
    *p++ = ',';
    // Id 7 and value 2.5 with the keyword VHRAW make "$VHRAW,7,2.500000*", 18 bytes, which
    // AppendChecksum then completes in place. After each number, a pointer equal to end means
    // there is no room for the next separator, so the function gives up before writing it.
    const auto r = std::to_chars(p, end, id);
    if (r.ec != std::errc() || r.ptr == end)
        return -1;
    p = r.ptr;
    *p++ = ',';
    p = PutFixed(p, end, value, 6);
    if (!p || p == end)
        return -1;
    *p++ = '*';
    return CUDPManager::AppendChecksum(buffer, int(p - buffer), int(sizeof buffer));
}

} // namespace

CDataSender::CDataSender() = default;

CDataSender::~CDataSender() = default;

// For an owner that is not a CFrameLinks the manager comes from the application's instance; when
// there is none either, the manager set earlier stays.
void CDataSender::SetOwnerWindow(QObject* owner)
{
    vx::Trace(lcLinks, QStringLiteral("UDPSender: Sender Thread setting owner window...\n"));
    CMyThread::SetOwnerWindow(owner);
    CFrameLinks* core = qobject_cast<CFrameLinks*>(owner);
    if (!core)
        core = CFrameLinks::Instance();
    if (core)
        m_pUDPManager = &core->m_udpManager;
}

// Calls the base class directly, so the UDP manager is left as it is; a caller that needs one
// calls SetOwnerWindow as well. m_bViewGiven is kept because a null QPointer alone cannot tell a
// destroyed view from one never given.
void CDataSender::SetOwnerAndView(QObject* owner, QObject* view)
{
    CMyThread::SetOwnerWindow(owner);
    m_pView = view;
    m_bViewGiven = view != nullptr;
}

void CDataSender::SetTarget(CDataTargetBase* target)
{
    m_pTarget = target;
    // Null for a target that is not a UDP target; the UDP sends then fail without reaching a
    // socket.
    m_pUDPTarget = dynamic_cast<CUDPTarget*>(target);
}

int CDataSender::Run()
{
    // a target sender needs its target, the simulation sender the system model
    if (!GetOwnerWindow() || (!m_pTarget && !m_pSystem))
        return -1;
    m_bLoopActive = true;
    RunLoops();
    m_bLoopActive = false;
    return 0;
}

// The outer loop handles the release, the inner one the passes. When IsRunning turns false,
// control goes back to WaitForRelease unless a stop was requested, so a paused sender resumes on
// the same thread.
int CDataSender::RunLoops()
{
    while (!IsStopRequested()) {
        if (!WaitForRelease())
            break;
        if (m_pTarget)
            vx::Trace(lcLinks, QStringLiteral("%1: %2 Entering Thread Run Loop...\n")
                                   .arg(m_bSerialMode ? QStringLiteral("COMSender") : QStringLiteral("UDPSender"),
                                        TargetName()));
        while (IsRunning()) {
            if (!m_pTarget && m_bViewGiven && m_pView.isNull()) {
                RequestStop();   // the view is gone: this sender ends
                break;
            }
            RunPass();
            // outside the lock: the other senders and the user-interface thread go on meanwhile
            vx::SleepMs(m_pTarget ? kPassSleepMs : kSimulationSleepMs);
        }
    }
    return 0;
}

bool CDataSender::WaitForRelease()
{
    m_bWaiting = true;
    const bool go = WaitForStart();
    m_bWaiting = false;
    return go;
}

QString CDataSender::TargetName() const
{
    vx::ModelLocker lock(vx::ModelLock());
    return m_pTarget ? m_pTarget->m_strName : QString();
}

void CDataSender::RunPass()
{
    vx::ModelLocker lock(vx::ModelLock());
    // Read before the increment, so the first pass is 0; SendCompanionInput adds one when it
    // reports a failure.
    const int pass = m_nPassCount.load();
    if (m_pTarget) {
        if (m_pTarget->m_bSendEnabled) {
            for (COutputWindow* window : m_pTarget->m_boundWindows.Items<COutputWindow>())
                WindowStep(*window);
            SendConditionMessages();
        }
        m_pTarget->UpdateSendRate();
    } else if (m_pSystem && m_pSystem->m_bCompanionEnabled) {
        ForwardCompanionInputs(pass);
    }
    ++m_nPassCount;
}

void CDataSender::WindowStep(COutputWindow& window)
{
    // A four-way pad uses slots 1 to 4, a switch slots 0 and 1, and neither reaches the send modes
    // below. The pending flag is cleared whatever the result of the send, so a failed one is not
    // repeated by the next pass.
    if (window.m_nKind == OUTPUTWIN_FOURWAY || window.m_nKind == OUTPUTWIN_SWITCH) {
        const int first = window.m_nKind == OUTPUTWIN_FOURWAY ? 1 : 0;
        const int last = window.m_nKind == OUTPUTWIN_FOURWAY ? 4 : 1;
        for (int slot = first; slot <= last; ++slot) {
            if (!window.m_Slots[slot].bPending)
                continue;
            SendSlot(window, slot);
            window.m_Slots[slot].bPending = false;
        }
        return;
    }

    const int fullLength = m_bSerialMode ? kSerialBytes : kDatagramBytes;
    // Mode 1 needs an active window, mode 2 sends without asking for that, and mode 3 leaves the
    // sending for an active window to the target itself.
    switch (window.m_nSendMode) {
    case 1:
        if (window.IsActive()) {
            if (CUDPTargetCommand* command = window.GetCommand(0)) {
                if (command->m_nCommandType >= COMMAND_TEXT && command->m_nCommandType <= COMMAND_CUSTOM)
                    SendCommand(command, &window, fullLength);
                command->m_bActive = false;
            }
        }
        break;
    case 2:
        if (CUDPTargetCommand* command = window.GetCommand(0)) {
            if (command->m_nCommandType == COMMAND_TEXT || command->m_nCommandType == COMMAND_CUSTOM) {
                SendCommand(command, &window, fullLength);
            } else if (command->m_nCommandType == COMMAND_VALUES) {
                command->m_bActive = true;
                // A values command sends only its composed bytes, while text and custom commands
                // use the full buffer length.
                SendCommand(command, &window, command->m_nComposedLength);
            }
            command->m_bActive = false;
        }
        break;
    case 3:
        if (window.IsActive())
            m_pTarget->SendOutputWindowCommand(window);
        break;
    default:
        break;
    }
}

void CDataSender::SendSlot(COutputWindow& window, int slot)
{
    if (m_bSerialMode)
        SendWindowCommandCOM(window, slot);
    else
        SendCustomMessage(window, slot);
}

bool CDataSender::SendCommand(CUDPTargetCommand* command, const COutputWindow* window, int length)
{
    return m_bSerialMode ? SendCommandCOM(command, window, length) : SendCommandUDP(command, window, length);
}

// Prepares the bytes for both routes. For a window that is not a slider, with a composed length of
// 40 and a length of 509, the end character lands at index 40 and all 509 bytes are reported. With
// a length of 40 it is still written at index 40, but that lies beyond the 40 bytes reported, so
// it is not sent. The fill byte remains only where nothing is copied over it.
int CDataSender::FillSendBuffer(const CUDPTargetCommand& command, const COutputWindow* window, int length,
                                char* buffer, int size, char fill)
{
    std::memset(buffer, fill, size_t(size));
    length = qBound(0, length, size);
    const char endChar = char(command.m_nEndChar);
    if (window && window->m_nKind == OUTPUTWIN_SLIDER) {
        // the end character follows the value; at the composed length it would land
        // inside the slider's text
        char text[kTextBytes];   // the output text, a comma and the longest number fit
        const int textLength = OutputTextLength(command);
        std::memcpy(text, command.m_outputBuffer, size_t(textLength));
        text[textLength] = ',';
        const char* end = PutFixed(text + textLength + 1, text + sizeof text, window->m_dValue, window->m_nDecimals);
        // The text "A" with the value 1.5 and one decimal gives "A,1.5" and the end character at
        // index 5. If the number could not be written, the text and its comma go out alone. The
        // copy is cut at size, and an end character without room is left out.
        const int n = qMin(end ? int(end - text) : textLength + 1, size);
        std::memcpy(buffer, text, size_t(n));
        if (n < size)
            buffer[n] = endChar;
        return length;
    }
    std::memcpy(buffer, command.m_outputBuffer, size_t(qMin<int>(length, int(sizeof command.m_outputBuffer))));
    // the composed bytes already end with the end character: it is written once more
    // right after them, as long as that is inside the buffer
    const int at = command.m_nComposedLength;
    if (at >= 0 && at < size)
        buffer[at] = endChar;
    return length;
}

void CDataSender::AfterSend(CUDPTargetCommand& command, const char* ringBytes, int ringLength)
{
    // every value in use has to arrive again before the next complete set
    const int used = qBound(0, command.m_nValueCount, 8);
    // Three values in use give 0xF8: bits 0 to 2 are clear and the five unused ones are set. Eight
    // values give 0, none gives 0xFF.
    command.m_nPendingMask = quint8(0xFFu & ~((1u << used) - 1u));
    if (m_pTarget && m_pTarget->m_bShowActivity)
        m_pTarget->m_rawRows.AddOutgoing(command.m_nCommandType, ringBytes, ringLength, command.m_bCommaSeparated);
}

bool CDataSender::SendCommandUDP(CUDPTargetCommand* command, const COutputWindow* window, int length)
{
    if (!command)
        return false;
    vx::ModelLocker lock(vx::ModelLock());
    char buffer[kDatagramBytes];
    const int n = FillSendBuffer(*command, window, length, buffer, kDatagramBytes, ' ');
    int error = EDESTADDRREQ;
    if (!m_pUDPTarget || m_pUDPTarget->SendDatagram(buffer, n, &error) < 0) {
        // a target that cannot be reached fails on every pass: format only for a reader
        if (lcLinks().isDebugEnabled())
            vx::Trace(lcLinks, vx::Format("\n*************\n************\nUDPSender: winsock sendto UDPTARGET failed "
                                          "with error: %d\n*************\n************\n",
                                          error));
        // Leaves before AfterSend, so a failed send does not reset the pending mask.
        return false;
    }
    const int composed = qBound(0, command->m_nComposedLength, int(sizeof command->m_outputBuffer));
    AfterSend(*command, command->m_outputBuffer, command->m_bCommaSeparated ? n : composed);
    return true;
}

bool CDataSender::SendCommandCOM(CUDPTargetCommand* command, const COutputWindow* window, int length)
{
    if (!command)
        return false;
    vx::ModelLocker lock(vx::ModelLock());
    // zeros, not spaces: the port takes the text up to its first zero byte, so it
    // ends right after the end character
    char buffer[kSerialBytes];
    const int n = FillSendBuffer(*command, window, length, buffer, kSerialBytes, '\0');
    const int text = int(strnlen(buffer, size_t(qMax(0, n))));
    if (!m_pTarget || !m_pTarget->QueueSerialText(buffer, text))
        return false;
    AfterSend(*command, buffer, command->m_bCommaSeparated ? n : text);
    return true;
}

void CDataSender::SendCustomMessage(COutputWindow& window, int slot)
{
    if (slot < 0 || slot >= COutputWindow::kSlotCount)
        return;
    vx::ModelLocker lock(vx::ModelLock());
    const OutputCommandSlot& s = window.m_Slots[slot];
    if (s.nAction == SLOT_CUSTOM) {
        char text[kTextBytes];
        const int n = ComposeIdValueSentence(text, "CUSTOMMESSAGE", window.id, s.dValue);
        int error = EDESTADDRREQ;
        if (n < 0 || !m_pUDPTarget || m_pUDPTarget->SendText(text, n, &error) < 0)
            vx::Trace(lcLinks, vx::Format("UDPSender: custom message of window %d failed with error: %d\n", window.id,
                                          error));
        return;
    }
    if (CUDPTargetCommand* command = window.GetCommand(slot))
        SendCommandUDP(command, &window, kDatagramBytes);
}

void CDataSender::SendWindowCommandCOM(COutputWindow& window, int slot)
{
    if (slot < 0 || slot >= COutputWindow::kSlotCount || !m_pTarget)
        return;
    vx::ModelLocker lock(vx::ModelLock());
    if (window.m_Slots[slot].nAction == SLOT_CUSTOM) {
        m_pTarget->SendOutputWindowCommand(window);
        return;
    }
    if (CUDPTargetCommand* command = window.GetCommand(slot))
        SendCommandCOM(command, &window, kSerialBytes);
}

// Takes no model lock of its own: RunPass, its only caller, already holds it. The condition's list
// lock is taken inside it, and code that needs both must keep that order, or two threads can block
// each other.
void CDataSender::SendConditionMessages()
{
    if (!m_pSystem || !m_pTarget)
        return;
    for (CChart* chart : m_pSystem->m_listCharts.Items<CChart>()) {
        const CChartCondition* condition = chart->HelperAs<CChartCondition>();
        if (!condition)
            continue;
        // the properties dialog's OK replaces the actions under this lock
        std::lock_guard actionsLock(condition->ListLock());
        for (CChartConditionAction* action : condition->m_actions.Items<CChartConditionAction>()) {
            // The target is compared before TakeSendsDue, so this sender does not use up firings
            // meant for another target's sender.
            if (action->m_nType != CONDITION_SEND_COMMAND || action->m_nTargetId != m_pTarget->id)
                continue;
            // what the monitor's firings left for this target, once each
            // (a disabled monitor's firings are dropped, not kept for later)
            const int due = action->TakeSendsDue();
            if (due == 0 || !condition->m_bEnabled)
                continue;
            const QByteArray text = vx::ToLatin1(action->m_strCommandText);
            // The due firings are already taken, so a failed send is logged and not tried again in
            // the next pass. With three due, one failure still leaves the other two attempts. A
            // refused serial text is logged with error 0.
            for (int k = 0; k < due; ++k) {
                int error = 0;
                qint64 sent = -1;
                if (m_bSerialMode)
                    sent = m_pTarget->QueueSerialText(text.constData(), int(text.size())) ? text.size() : -1;
                else if (m_pUDPTarget)
                    sent = m_pUDPTarget->SendText(text, &error);
                if (sent < 0) {
                    vx::Trace(lcLinks, vx::Format("Sender: condition command to %s failed with error: %d\n",
                                                  qPrintable(m_pTarget->m_strName), error));
                    continue;
                }
                if (m_pTarget->m_bShowActivity)
                    m_pTarget->m_rawRows.AddOutgoing(COMMAND_CUSTOM, text.constData(), int(sent), true);
            }
        }
    }
}

void CDataSender::ForwardCompanionInputs(int pass)
{
    for (CUDPGauge* window : m_pSystem->m_listInputWindows.Items<CUDPGauge>()) {
        if (window->m_nKind == INPUTWIN_STACK) {
            // k also advances for rows without a companion input, because it is the row's position
            // in the whole stack. With the ids 0 and 5 in two rows, the second row's value is
            // asked for with k = 1.
            qsizetype k = 0;
            for (CStackItem* row : window->m_StackItems.Items<CStackItem>()) {
                if (row->m_nCompanionInputId != 0)
                    SendCompanionInput(row->m_nCompanionInputId, window->StackValue(k, *row), pass);
                ++k;
            }
        } else if (window->m_nCompanionInputId != 0) {
            SendCompanionInput(window->m_nCompanionInputId, window->m_dValue, pass);
        }
    }
    for (CChart* chart : m_pSystem->m_listCharts.Items<CChart>())
        for (ChartTrace* trace : chart->m_dataTraces.Items<ChartTrace>())
            SendCompanionInput(trace->m_nCompanionInputId, LatestValue(*trace), pass);
}

bool CDataSender::SendCompanionInput(qint32 id, double value, int pass)
{
    // a buffer of this thread's own: the manager's text belongs to the user-interface thread
    char text[kTextBytes];
    const int n = ComposeIdValueSentence(text, "VHRAW", id, value);
    int error = ENOTCONN;
    const qint64 sent = m_pUDPManager && n >= 0 ? m_pUDPManager->SendSentence(text, n, &error) : -1;
    if (sent >= 0)
        return true;
    if (GetOwnerWindow())
        vx::WriteOutput(vx::OUTPUT_DESIGN,
                        vx::Format("SendBVXInputData failed with error: %d at sample: %d\n", error, pass + 1));
    return false;
}

// The system model owns the simulation sender; the sender class lives here.
int CSystem::CreateSimulationSender(QObject* owner, QObject* view)
{
    // No target is set, which makes RunPass take the companion branch. SetOwnerWindow supplies the
    // UDP manager and SetOwnerAndView adds the view; the launch comes last because the thread may
    // read these fields from then on.
    auto* sender = new CDataSender;
    sender->SetOwnerWindow(owner);
    sender->SetOwnerAndView(owner, view);
    sender->SetSystem(this);
    sender->SetThreadName(QStringLiteral("Simulation sender"));
    LaunchSimulationSender(sender);
    return 0;
}
