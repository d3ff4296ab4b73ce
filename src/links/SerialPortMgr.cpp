/*
 * Keeps the project's serial ports and the device records, and carries them through load,
 * reopening and shutdown. Teardown follows one order: close the port, empty its lists, delete it,
 * because a running monitor still uses the templates. Loaded ports are closed until ReopenAll
 * gives them the system model, a device and a monitor.
 */
#include "links/SerialPortMgr.h"

#include "links/DataSourceMgr.h"
#include "links/SerialPort.h"
#include "links/SerialPortInfo.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"
#include "platform/Logging.h"

CSerialPortMgr::~CSerialPortMgr()
{
    CloseAll();
}

void CSerialPortMgr::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        vx::WriteCountedRecords<CSerialPort>(ar, m_ports);
        return;
    }
    vx::ReadCountedRecords<CSerialPort>(ar, m_ports, kMaxPorts, CSerialPort::kMinRecordBytes, "serial port");
}

void CSerialPortMgr::AddPort(CSerialPort* port)
{
    m_ports.AddTail(port);
}

void CSerialPortMgr::DeletePort(CSerialPort* port)
{
    if (!port || !m_ports.Contains(port))
        return;
    // Closing joins the monitor, whose parser may be waiting for the model lock; a caller holding
    // that lock would wait forever.
    port->ClosePort();
    port->ClearLists();
    // The device records outlive the port and are not rebuilt here, so their links to it must be
    // cleared before it is deleted.
    for (CSerialPortInfo* info : m_portInfos.Items<CSerialPortInfo>())
        if (info->m_pAssociatedSource == port)
            info->m_pAssociatedSource = nullptr;
    m_ports.RemoveAndDelete(port);
}

CSerialPort* CSerialPortMgr::FindPortById(qint32 id) const
{
    return m_ports.FindAs<CSerialPort>(id);
}

QList<CSerialPort*> CSerialPortMgr::GetPorts() const
{
    QList<CSerialPort*> ports;
    for (CSerialPort* port : m_ports.Items<CSerialPort>())
        ports.append(port);
    return ports;
}

void CSerialPortMgr::CloseAll()
{
    vx::Trace(lcLinks, QStringLiteral("Finished. Closing ports.\n"));
    // every monitor ends before any template goes
    for (CSerialPort* port : m_ports.Items<CSerialPort>())
        port->ClosePort();
    for (CSerialPort* port : m_ports.Items<CSerialPort>())
        port->ClearLists();
    m_ports.DeleteAll();
    m_portInfos.DeleteAll();
}

void CSerialPortMgr::ReopenAll(CSystem* system, QObject* owner)
{
    for (CSerialPort* port : m_ports.Items<CSerialPort>()) {
        // Set before the monitor starts, so that the first message already finds the system model.
        port->SetSystem(system);
        port->OpenPort(owner, port->m_strDevicePath, port->m_nBaudRate, port->m_cParity, port->m_nDataBits,
                       port->m_nStopBits, CSerialPort::kDefaultEventMask, CSerialPort::kDefaultWriteBufferSize);
        // Needs no check of OpenPort's result: for a port that is not open it returns 0, and the
        // loop goes on to the next port.
        port->StartPortThread();
    }
}

void CSerialPortMgr::RemoveConsumer(CNode* consumer, qint32 category)
{
    if (!consumer)
        return;
    // Messages are distributed under this lock, so none can reach the consumer between the loop
    // and the detach.
    vx::ModelLocker lock(vx::ModelLock());
    if (category == SUBSCRIBER_CHART || category == SUBSCRIBER_INPUT_WINDOW || category == SUBSCRIBER_OUTPUT_WINDOW)
        for (CSerialPort* port : m_ports.Items<CSerialPort>())
            port->RemoveSubscribersOf(category, consumer);
    CDataSourceMgr::DetachConsumer(consumer, category);
}

void CSerialPortMgr::ReportSerialPorts()
{
    ::ReportSerialPorts(m_portInfos, GetPorts());
}
