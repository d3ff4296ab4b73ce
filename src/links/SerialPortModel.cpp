// The serial port's record and the operations on its templates and commands
// (user-interface thread).

#include "links/SerialPort.h"

#include "display/OutputWindow.h"
#include "links/DataTargetBase.h"
#include "model/ExtraInfoPackage.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/Archive.h"

#include <memory>

namespace {

// The smallest template record: id, three empty texts, external id, source id, count.
constexpr int kMinSensorItemBytes = 4 + 3 * 1 + 3 * 4;

} // namespace

QString CSerialPort::DefaultName(const QString& devicePath)
{
    return QStringLiteral("Serial ") + devicePath;
}

CUDPSourceSensorItem* CSerialPort::AddSensor(qint32 id, const QString& name)
{
    CUDPSourceSensorItem* item = CDataSourceBase::AddSensor(id, name);
    vx::ModelLocker lock(vx::ModelLock());
    // Takes the id from the item rather than the argument, so the two stay equal whatever id the
    // base class gave it.
    item->m_nExternalId = item->id;
    return item;
}

void CSerialPort::MovePanel(qint32 x, qint32 y)
{
    // The base class must move m_rcPanel first, because the layout is worked out from it.
    CDataSourceBase::MovePanel(x, y);
    LayoutPanel();
}

void CSerialPort::LayoutPanel()
{
    // The box is 76 wide and 16 high, tied to the panel's top right corner. A panel with right 220
    // and top 100 gives left 140, top 146, right 216, bottom 162.
    m_rcAutoParse = RECT{m_rcPanel.right - 80, m_rcPanel.top + 46, m_rcPanel.right - 4, m_rcPanel.top + 62};
}

void CSerialPort::Serialize(CArchive& ar)
{
    // the monitor marks the first package and reads the settings under the same lock
    vx::ModelLocker lock(vx::ModelLock());
    if (ar.IsStoring()) {
        // the first package carries the packet length and the device
        if (m_packages.IsEmpty() && !m_strDevicePath.isEmpty())
            m_packages.AddTail(new CExtraInfoPackage);
        // Storing overwrites the first package's first integer and first text with the current
        // members, so changes made to those two directly in the package are lost.
        if (auto* package = m_packages.FirstAs<CExtraInfoPackage>()) {
            package->m_nValues[0] = m_nPacketLength;
            package->m_strText1 = m_strDevicePath;
        }
        // The order and width of these fields are the file format; the loading half below must
        // read them in exactly the same sequence.
        ar << id << m_strName << m_strDescription;
        vx::SerializeRect(ar, m_rcPanel);
        ar << m_strPrefix << bool(m_bUsePrefix) << m_bTextMode << m_bMultiSensor << bool(m_bKeyIsExternalId)
           << bool(m_bShowActivity);
        ar << m_nPortNumber << m_nBaudRate << quint8(m_cParity) << m_nDataBits << m_nStopBits;
        // The package count sits among the settings, ahead of the templates, so the packages
        // themselves are written last without a count of their own.
        ar << m_nValueOffset << m_nValueWidth << m_nReserved[0] << m_nPrefixLength << m_nReserved[1]
           << m_nValuesPerPacket << qint32(m_packages.GetCount()) << m_nReserved[2];
        vx::WriteCountedRecords<CUDPSourceSensorItem>(ar, m_sensors);
        vx::WriteRecords<CExtraInfoPackage>(ar, m_packages);
        return;
    }

    ar >> id >> m_strName >> m_strDescription;
    RECT panel;
    vx::SerializeRect(ar, panel);
    const QString header = ar.ReadString();
    const bool useHeader = ar.ReadBool();
    m_bTextMode = ar.ReadBool();
    m_bMultiSensor = ar.ReadBool();
    m_bKeyIsExternalId = ar.ReadBool();
    m_bShowActivity = ar.ReadBool();
    quint8 parity = 0;
    ar >> m_nPortNumber >> m_nBaudRate >> parity >> m_nDataBits >> m_nStopBits;
    m_cParity = char(parity);
    qint32 headerLength = 0;
    qint32 packageCount = 0;
    ar >> m_nValueOffset >> m_nValueWidth >> m_nReserved[0] >> headerLength >> m_nReserved[1] >> m_nValuesPerPacket
        >> packageCount >> m_nReserved[2];
    // SetHeader also switches the header flag on, so it is called only for a record stored with
    // the flag. Otherwise text and length are just kept, and the next save writes them back.
    if (useHeader) {
        SetHeader(header, headerLength);
    } else {
        m_strPrefix = header;
        m_nPrefixLength = headerLength;   // kept as stored; the parser bounds it
    }
    // The template count is read here, directly before the templates; the smallest record it is
    // checked against is 4 + 3 + 12 = 19 bytes.
    ReadSensorItems(ar, ar.ReadCount(kMaxListCount, kMinSensorItemBytes, "serial port template"));
    ar.CheckCount(packageCount, kMaxListCount, CExtraInfoPackage::kMinRecordBytes, "serial port package");
    // Removes the package the constructor put in; if it stayed, it would be first in the list and
    // its values would be taken below instead of the loaded ones.
    m_packages.DeleteAll();
    vx::ReadRecords<CExtraInfoPackage>(ar, packageCount, m_packages);
    if (const auto* package = m_packages.FirstAs<CExtraInfoPackage>()) {
        m_nPacketLength = package->m_nValues[0];
        m_strDevicePath = package->m_strText1;
    }
    // Has to follow the reading of the line settings, which it copies into the structure for the
    // wizard.
    UpdateDcb();
    // The whole rectangle is restored first, since MovePanel takes only the left and top. The move
    // then applies the position rule and places the auto-parse box: a stored left of 12 becomes 0.
    m_rcPanel = panel;
    MovePanel(panel.left, panel.top);
}

void CSerialPort::CopySensorsFrom(const CSerialPort& other)
{
    vx::ModelLocker lock(vx::ModelLock());
    for (const CUDPSourceSensorItem* from : other.m_sensors.Items<CUDPSourceSensorItem>()) {
        // The unique_ptr owns the copy until the list takes it, so an exception while copying does
        // not leak it.
        auto item = std::make_unique<CUDPSourceSensorItem>();
        item->id = from->id;
        item->m_strName = from->m_strName;
        item->m_strDescription = from->m_strDescription;
        item->m_nExternalId = from->m_nExternalId;
        item->m_strExtName = from->m_strExtName;
        item->m_nElementCount = from->m_nElementCount;
        for (int i = 0; i < CUDPSourceSensorItem::kMaxElements; ++i) {
            // Elements keep their index: if the source holds only 0 and 3, the copy fills 0 and 3
            // and leaves the rest alone.
            if (!from->m_elements.Holds(i))
                continue;
            const CUDPSourceSensorItemElement& e = from->m_elements[i];
            CUDPSourceSensorItemElement& to = item->m_elements[i];
            CUDPSourceSensorItem::CopyElement(e, to);
            to.m_nListPosition = e.m_nListPosition;
            to.m_fValue = e.m_fValue;
        }
        // This is the port's own id, stored by value, so the port needs its final id before
        // templates are copied into it.
        item->m_nSourceId = id;
        item->m_pSystem = m_pSystem;
        m_sensors.AddTail(item.release());
    }
}

int CSerialPort::UnbindCommand(CUDPTargetCommand* command)
{
    if (!command)
        return 0;
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    for (COutputWindow* window : m_boundWindows.Items<COutputWindow>()) {
        // Only the window's command at index 0 is compared; windows bound to other commands stay
        // in the list.
        if (window->GetCommand(0) != command)
            continue;
        CDataTargetBase::ClearWindowBinding(*window);
        m_boundWindows.Remove(window);
        ++n;
    }
    return n;
}

int CSerialPort::DeleteCommand(CUDPTargetCommand* command)
{
    if (!command)
        return 0;
    vx::ModelLocker lock(vx::ModelLock());
    // The windows must let go of the command before it is deleted below. This call takes the model
    // lock again on the same thread, so the lock has to allow nesting.
    UnbindCommand(command);
    m_selectedCommands.Remove(command);
    m_commands.RemoveAndDelete(command);
    return 0;
}

void CSerialPort::ClearLists()
{
    vx::ModelLocker lock(vx::ModelLock());
    // The selections point to items owned by m_sensors and m_commands. They are emptied without
    // deleting, and before the owners delete, so no list is left with pointers to freed items.
    m_selectedSensors.RemoveAll();
    m_selectedCommands.RemoveAll();
    m_boundWindows.RemoveAll();
    m_sensors.DeleteAll();
    m_commands.DeleteAll();
}
