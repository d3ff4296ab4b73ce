#pragma once
// Owns the project's serial ports (the serial data sources) and the records of the
// machine's serial devices that the COM source wizard lists. Archived after the UDP
// manager; after a load every port is opened again. User-interface thread only.
//
// Never call these while holding vx::ModelLock(): closing and opening ports end and
// start their monitor threads.

#include "model/NodeList.h"

#include <QList>

class CArchive;
class CSerialPort;
class CSystem;
class QObject;

class CSerialPortMgr
{
public:
    static constexpr qint32 kMaxPorts = 32000;

    CSerialPortMgr() = default;
    // CloseAll.
    ~CSerialPortMgr();
    CSerialPortMgr(const CSerialPortMgr&) = delete;
    CSerialPortMgr& operator=(const CSerialPortMgr&) = delete;

    // The port count and each port's record. Loading appends the ports it reads.
    void Serialize(CArchive& ar);

    // Appends a port (the manager owns it from now on).
    void AddPort(CSerialPort* port);
    // Takes the port out of the list and deletes it: the monitor ends first, then its
    // templates and commands go.
    void DeletePort(CSerialPort* port);
    CSerialPort* FindPortById(qint32 id) const;
    QList<CSerialPort*> GetPorts() const;
    int GetCount() const { return m_ports.GetCount(); }

    // Ends every monitor, empties and deletes every port and the device records.
    void CloseAll();
    // After a load: each port (and its templates) takes the system model, and is opened
    // on its device with its stored settings and given its monitor. A port whose device
    // does not open stays, closed, with its templates and the reason.
    void ReopenAll(CSystem* system, QObject* owner);
    // Every port drops the consumer's subscriptions (charts, input and output windows),
    // then the consumer drops its binding.
    void RemoveConsumer(CNode* consumer, qint32 category);
    // Rebuilds the device records from the system's serial devices.
    void ReportSerialPorts();

    CNodeList m_ports;       // CSerialPort, owned
    CNodeList m_portInfos;   // CSerialPortInfo, owned
};
