#pragma once
// The machine's serial ports as the COM source wizard lists them: one record per
// device that the system reports, numbered in device-path order, with the serial
// source that uses the device.

#include "model/NodeList.h"

#include <QList>
#include <QString>

class CSerialPort;

class CSerialPortInfo : public CNode
{
public:
    CSerialPortInfo() = default;

    QString m_strName;           // what the wizard shows: the device path
    qint32 m_nPortNumber = 0;    // 1 and up, also the record's id
    QString m_strDevicePath;     // /dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0...
    QString m_strFriendlyName;   // description (manufacturer); empty when the system knows none
    bool m_bPresent = false;     // hardware stands behind the device node
    CSerialPort* m_pAssociatedSource = nullptr;   // not owned
};

// One device as the system reports it.
struct SerialDeviceEntry
{
    QString devicePath;
    QString description;
    QString manufacturer;
    bool hasHardware = false;   // a bus device (USB ids, a description or a maker) is behind it
};

class CEnumerateSerial
{
public:
    // The system's serial devices, sorted by device path.
    static QList<SerialDeviceEntry> UsingQSerialPortInfo();
};

// The file a path names, so that /dev/serial/by-id/... and /dev/ttyUSB0 compare equal.
QString SameDeviceKey(const QString& path);

// Rebuilds records (an owning list, emptied first) from the entries: numbers 1..n in
// entry order, then links each record to the first port whose device is the same
// file (symbolic links resolved), whether it is open or not.
void BuildSerialPortRecords(CNodeList& records, const QList<SerialDeviceEntry>& entries,
                            const QList<CSerialPort*>& ports);
// The same from the system's devices, with the report lines in the trace.
void ReportSerialPorts(CNodeList& records, const QList<CSerialPort*>& ports);
