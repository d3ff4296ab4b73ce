/*
 * Turns the system's serial devices into the wizard's numbered records and ties each record to a
 * port that uses its device. Enumeration yields plain entries sorted by path; the record builder
 * numbers them in that order, so a device's number can change when others are plugged in or
 * removed. Ports are matched by the file a path resolves to, not by its text.
 */
#include "links/SerialPortInfo.h"

#include "links/SerialPort.h"
#include "platform/Logging.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

QString SameDeviceKey(const QString& path)
{
    // The canonical path is empty when the file does not exist, as with an unplugged device; the
    // text then serves as the key and matches only the same spelling.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

namespace {

QString FriendlyName(const SerialDeviceEntry& entry)
{
    // A maker already named in the description is not repeated, whatever its case. With both texts
    // empty this returns the empty description.
    if (entry.manufacturer.isEmpty() || entry.description.contains(entry.manufacturer, Qt::CaseInsensitive))
        return entry.description;
    if (entry.description.isEmpty())
        return entry.manufacturer;
    return QStringLiteral("%1 (%2)").arg(entry.description, entry.manufacturer);
}

} // namespace

QList<SerialDeviceEntry> CEnumerateSerial::UsingQSerialPortInfo()
{
    QList<SerialDeviceEntry> entries;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        SerialDeviceEntry entry;
        entry.devicePath = info.systemLocation();
        entry.description = info.description();
        entry.manufacturer = info.manufacturer();
        // A bare device node without ids or texts stays in the list, but its record gets
        // m_bPresent false.
        entry.hasHardware = info.hasVendorIdentifier() || !entry.description.isEmpty() || !entry.manufacturer.isEmpty();
        if (!entry.devicePath.isEmpty())
            entries.append(entry);
    }
    // Plain text order: /dev/ttyUSB10 sorts before /dev/ttyUSB2 and so gets the lower number.
    std::sort(entries.begin(), entries.end(), [](const SerialDeviceEntry& a, const SerialDeviceEntry& b) {
        return a.devicePath < b.devicePath;
    });
    return entries;
}

void BuildSerialPortRecords(CNodeList& records, const QList<SerialDeviceEntry>& entries,
                            const QList<CSerialPort*>& ports)
{
    records.DeleteAll();
    qint32 number = 0;
    for (const SerialDeviceEntry& entry : entries) {
        auto* record = new CSerialPortInfo;
        record->m_nPortNumber = ++number;
        record->id = number;
        record->m_strDevicePath = entry.devicePath;
        record->m_strName = entry.devicePath;
        record->m_strFriendlyName = FriendlyName(entry);
        record->m_bPresent = entry.hasHardware;
        records.AddTail(record);
    }
    // each port's device resolved once, in list order
    QList<QPair<QString, CSerialPort*>> portKeys;
    for (CSerialPort* port : ports)
        if (port && !port->m_strDevicePath.isEmpty())
            portKeys.append({SameDeviceKey(port->m_strDevicePath), port});
    for (CSerialPortInfo* record : records.Items<CSerialPortInfo>()) {
        const QString key = SameDeviceKey(record->m_strDevicePath);
        for (const auto& [portKey, port] : portKeys) {
            if (portKey == key) {
                // The search stops at the first match, so of two ports on one device the earlier
                // in the list is linked.
                record->m_pAssociatedSource = port;
                break;
            }
        }
    }
}

void ReportSerialPorts(CNodeList& records, const QList<CSerialPort*>& ports)
{
    vx::Trace(lcLinks, QStringLiteral("QSerialPortInfo method reports"));
    const QList<SerialDeviceEntry> entries = CEnumerateSerial::UsingQSerialPortInfo();
    for (const SerialDeviceEntry& entry : entries)
        vx::Trace(lcLinks, QStringLiteral("(QSERIALPORTINFO) %1 <%2>").arg(entry.devicePath, FriendlyName(entry)));
    BuildSerialPortRecords(records, entries, ports);
}
