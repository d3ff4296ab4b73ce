// The main frame's serial sources: connecting, reconfiguring, reading back and deleting a port.

#include "document/MainFrameCore.h"

#include "display/OutputWindow.h"
#include "links/COMTarget.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include <memory>

namespace {

// Numeric form of the wizard's text fields, in the types OpenPort takes.
struct SerialLine
{
    int number = 0;
    int baud = 0;
    int dataBits = 0;
    int stopBits = 0;
    char parity = 'N';
};

// Parses without range checks: whatever vx::ToInt makes of a field goes on to OpenPort, whose
// result is the only test of the settings.
SerialLine ReadSerialSettings(const SerialSourceSettings& s)
{
    SerialLine line;
    line.number = vx::ToInt(s.portNumber);
    line.baud = vx::ToInt(s.baudRate);
    line.dataBits = vx::ToInt(s.dataBits);
    line.stopBits = vx::ToInt(s.stopBits);
    // Only the first character counts, so "Even" gives 'E' and "None" gives 'N'. Empty text falls
    // back to 'N', which also keeps at(0) off an empty string.
    line.parity = s.parity.isEmpty() ? 'N' : s.parity.at(0).toLatin1();
    return line;
}

// The wizard's message format, written before the port's monitor reads it.
void ApplySerialFormat(CSerialPort& port, const SerialSourceSettings& settings)
{
    {
        // The inner block limits the lock to the plain fields; SetHeader and SetPacketLength are
        // called after it is released.
        vx::ModelLocker lock(vx::ModelLock());
        port.m_strDescription = settings.description;
        port.m_bTextMode = settings.textMode;
        port.m_bMultiSensor = settings.multiSensor;
        port.m_bKeyIsExternalId = settings.keyIsExternalId;
        port.m_nValueOffset = settings.valueOffset;
        port.m_nValueWidth = settings.valueWidth;
        port.m_nValuesPerPacket = settings.valuesPerPacket;
        port.m_bUsePrefix = settings.usePrefix;
    }
    // Without a prefix the port's header is left as it was; only m_bUsePrefix records the choice.
    if (settings.usePrefix)
        port.SetHeader(settings.prefix, int(settings.prefix.size()));
    port.SetPacketLength(settings.packetLength);
}

// Names the port after the wizard's name (else its number) and opens it with the wizard's settings.
bool OpenWithSettings(CSerialPort& port, QObject* owner, const SerialSourceSettings& settings)
{
    // Number and name are stored before the device is tried, so they stay changed on the port even
    // when OpenPort fails. An empty name with number 3 gives "COM Port 3". OpenPort is passed
    // devicePath, not the number.
    const SerialLine line = ReadSerialSettings(settings);
    port.m_nPortNumber = line.number;
    port.m_strName = settings.name.isEmpty() ? vx::Format("COM Port %d", line.number) : settings.name;
    return port.OpenPort(owner, settings.devicePath, line.baud, line.parity, line.dataBits, line.stopBits,
                         CSerialPort::kDefaultEventMask, CSerialPort::kDefaultWriteBufferSize);
}

} // namespace

// Returns null without a system, on Cancel, when the device does not open, or when the source
// manager gives no entry. Until the port is handed to m_serialPortMgr the unique_ptr owns it, so
// each of these exits destroys it.
CDataSourceVL* CMainFrameCore::ConnectCOMSource(const SerialSourceSettings& settings, bool accepted)
{
    if (!m_pSystem)
        return nullptr;
    auto port = std::make_unique<CSerialPort>();
    if (!accepted)
        return nullptr;
    // Port and entry share this id, so it is drawn against the existing source entries;
    // ReconfigureCOMSource later finds the entry by it.
    port->id = m_dataSourceMgr.m_entries.GetUniqueRandomId(32000);
    port->m_pSystem = m_pSystem;
    ApplySerialFormat(*port, settings);
    if (!OpenWithSettings(*port, this, settings)) {
        vx::MessageBox(QStringLiteral("There is an error connecting to this port. Please check to ensure you have "
                                      "selected the correct port, or ensure that there is a device connected to the "
                                      "selected port, and then establish this new Serial connection."),
                       vx::MB_OK | vx::MB_ICONERROR);
        return nullptr;
    }
    // The raw pointer is taken first because the rest of the method needs the port after release()
    // has emptied the unique_ptr.
    CSerialPort* raw = port.get();
    CDataSourceVL* entry = m_dataSourceMgr.AddSource(raw->id, SOURCE_SERIAL, raw);
    if (!entry)
        return nullptr;
    m_serialPortMgr.AddPort(port.release());
    // The port's sending side is created here, before StartPortThread, and takes over the port's
    // name.
    CreateCOMTargetForPort(raw, 0);
    // its raw feed opens on a double click on its top bar, not over the canvas
    raw->SetShowActivity(false);
    const RECT panel = NextSourcePanel();
    raw->m_rcPanel = panel;
    raw->MovePanel(panel.left, panel.top);
    // The thread starts only after the format, entry, target and panel are set, so it does not run
    // for a half-registered port.
    raw->StartPortThread();
    ShowSource(entry);
    AfterChange();
    return entry;
}

// Builds the sending side of a port: registers the target, ties it to the port, then starts its
// sender thread. Returns null without a port or system, or when no entry is given; in that last
// case the unique_ptr destroys the target.
CCOMTarget* CMainFrameCore::CreateCOMTargetForPort(CSerialPort* port, qint32 id)
{
    if (!port || !m_pSystem)
        return nullptr;
    auto target = std::make_unique<CCOMTarget>();
    target->id = m_dataTargetMgr.m_entries.IdOrDrawn(id);
    target->m_strName = port->m_strName;
    CDataTargetVL* entry = m_dataTargetMgr.AddTarget(target->id, TARGET_COM, target.get());
    if (!entry)
        return nullptr;
    target->SetShowActivity(false);
    target->m_rcPanel = NextTargetPanel();
    // Ownership passes to m_comTargetsMgr on the next line; from here on only the raw pointer is
    // used.
    CCOMTarget* raw = target.release();
    m_comTargetsMgr.AddTarget(raw);
    raw->m_pSystem = m_pSystem;
    raw->SetPort(port);

    ShowTarget(entry, true);
    raw->ClearSendBuffer();
    // Order matters: the buffer is emptied and the start event exists before the thread that
    // belongs to them is started. Start() is called only if there is a thread; without one the
    // target stays registered and is still returned.
    raw->m_sender.CreateStartEvent();
    raw->StartSenderThread(this);
    if (raw->m_sender.GetThread())
        raw->Start();
    AfterChange();
    return raw;
}

// Null means nothing was touched: no system or port, a port that is not listed, or Cancel.
// Otherwise the port comes back even when its device failed to open, so a non-null result does not
// prove an open port.
CSerialPort* CMainFrameCore::ReconfigureCOMSource(CSerialPort* port, const SerialSourceSettings& settings,
                                                  bool accepted)
{
    if (!m_pSystem || !port)
        return nullptr;
    // The id must lead to a serial entry that points at this very port; an id that now belongs to
    // another source is refused.
    CDataSourceVL* entry = m_dataSourceMgr.FindById(port->id);
    if (!entry || entry->m_nKind != SOURCE_SERIAL || entry->m_pSource != port)
        return nullptr;
    // Cancel leaves everything running; OK stops the live system while the device is
    // reopened and starts it again afterwards
    if (!accepted)
        return nullptr;
    // Remembered before the stop, so that a system that was not running is not started below.
    const bool wasLive = m_pSystem->SimulationSenderRuns();
    if (wasLive)
        Hooks().StopLiveSystem();

    // The port object stays: its templates with their subscribers, its commands, its
    // parser settings and its COM target carry over. Only the device is opened anew;
    // OpenPort ends the monitor first. A device that does not open leaves the port
    // closed, as reconfiguring says nothing about it.
    port->SuspendMonitor();
    const bool opened = OpenWithSettings(*port, this, settings);
    if (opened)
        port->StartPortThread();
    // The restart comes before the check of opened, so a device that fails to open does not leave
    // the live system stopped.
    if (wasLive)
        Hooks().StartLiveSystem();
    if (!opened)
        return port;
    ShowSource(entry);
    AfterChange();
    return port;
}

// ---------------------------------------------------------------- edits

SerialSourceSettings CMainFrameCore::SettingsOf(const CSerialPort& port)
{
    // Reverse of ReadSerialSettings: numbers become decimal text and the parity letter a word with
    // the same initial, so 'E' becomes "Even" and is read back as 'E'. Any letter not listed below
    // becomes "None".
    SerialSourceSettings settings;
    settings.devicePath = port.m_strDevicePath;
    settings.portNumber = QString::number(port.m_nPortNumber);
    settings.baudRate = QString::number(port.m_nBaudRate);
    settings.dataBits = QString::number(port.m_nDataBits);
    settings.stopBits = QString::number(port.m_nStopBits);
    settings.parity = port.m_cParity == 'E'   ? QStringLiteral("Even")
                      : port.m_cParity == 'O' ? QStringLiteral("Odd")
                      : port.m_cParity == 'M' ? QStringLiteral("Mark")
                      : port.m_cParity == 'S' ? QStringLiteral("Space")
                                              : QStringLiteral("None");
    settings.name = port.m_strName;
    settings.description = port.m_strDescription;
    settings.textMode = port.m_bTextMode;
    settings.usePrefix = port.HasPrefix();
    settings.prefix = port.m_strPrefix;
    settings.multiSensor = port.m_bMultiSensor;
    settings.keyIsExternalId = port.m_bKeyIsExternalId;
    settings.valueOffset = port.m_nValueOffset;
    settings.valueWidth = port.m_nValueWidth;
    settings.valuesPerPacket = port.m_nValuesPerPacket;
    settings.packetLength = port.m_nPacketLength;
    return settings;
}

// ---------------------------------------------------------------- deletion

bool CMainFrameCore::DeleteSerialSource(CDataSourceVL* entry, CSerialPort& port)
{
    // The port's COM target is looked up first; if there is none the method returns false with
    // nothing changed. Otherwise the sending side is taken down before the receiving side, and the
    // source entry goes last.
    CDataTargetVL* targetEntry = nullptr;
    CCOMTarget* target = nullptr;
    for (CDataTargetVL* e : m_dataTargetMgr.m_entries.Items<CDataTargetVL>()) {
        // The kind is checked before the cast, and both the port pointer and the port id have to
        // match.
        auto* t = e->m_nKind == TARGET_COM ? dynamic_cast<CCOMTarget*>(e->Target()) : nullptr;
        if (t && t->m_pPort == &port && t->m_nPortId == port.id) {
            targetEntry = e;
            target = t;
            break;
        }
    }
    if (!target)
        return false;

    port.SuspendMonitor();
    // Sending and its thread end before the target is deleted, and its windows are unbound while
    // it still exists.
    target->StopSending();
    target->StopThread();
    UnbindTargetWindows(*target);
    ForgetEntry(targetEntry);
    m_comTargetsMgr.DeleteTarget(target);
    m_dataTargetMgr.RemoveEntry(targetEntry);

    // the monitor parses into the templates: it ends before they go
    port.ClosePort();
    ReleaseSource(port);
    {
        // Commands and window bindings are cleared while port.m_commands can still be searched, so
        // this has to precede DeletePort.
        vx::ModelLocker lock(vx::ModelLock());
        for (CUDPTargetCommand* command : port.m_commands.Items<CUDPTargetCommand>())
            port.UnbindCommand(command);
        if (m_pSystem) {
            for (COutputWindow* window : m_pSystem->m_listOutputWindows.Items<COutputWindow>()) {
                for (int slot = 0; slot < COutputWindow::kSlotCount; ++slot) {
                    // One matching slot is enough: ClearWindowBinding is given the whole window,
                    // so the other slots need no check.
                    if (port.m_commands.Contains(window->GetCommand(slot))) {
                        CDataTargetBase::ClearWindowBinding(*window);
                        break;
                    }
                }
            }
        }
    }
    // The reference to the port must not be used after this call; the remaining steps work with
    // the entry alone.
    m_serialPortMgr.DeletePort(&port);
    ShowTarget(nullptr);
    RemoveSourceEntry(entry);
    return true;
}
