// The records of the machine's serial ports and their link to the serial sources.

#include "PtyPair.h"
#include "links/SerialPort.h"
#include "links/SerialPortInfo.h"

#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QtTest>

// Checks how a list of serial devices becomes numbered CSerialPortInfo records, and how a record
// is tied to the CSerialPort that uses the same device. Two tests hand BuildSerialPortRecords an
// entry list of their own, so they know the exact result. The third runs ReportSerialPorts against
// the ports Qt finds on the machine and checks properties that hold whichever ports exist. The
// records live in a CNodeList local to the test, which empties it with DeleteAll at its end.
class TestSerialPortInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordsFromTheDevices();
    void sourcesAreLinkedByDevice();
    void systemEnumeration();
};

void TestSerialPortInfo::recordsFromTheDevices()
{
    // The two texts are given both, neither, or second alone, which must yield "Arduino Uno
    // (Arduino LLC)", an empty friendly name and plain "Prolific".
    const QList<SerialDeviceEntry> entries = {
        {QStringLiteral("/dev/ttyACM0"), QStringLiteral("Arduino Uno"), QStringLiteral("Arduino LLC"), true},
        {QStringLiteral("/dev/ttyS0"), QString(), QString(), false},
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"), true},
        {QStringLiteral("/dev/ttyUSB1"), QString(), QStringLiteral("Prolific"), true},
    };
    CNodeList records;
    // built twice: the old records go first
    for (int pass = 0; pass < 2; ++pass) {
        BuildSerialPortRecords(records, entries, {});
        QCOMPARE(records.GetCount(), entries.size());
        int number = 0;
        for (CSerialPortInfo* record : records.Items<CSerialPortInfo>()) {
            const SerialDeviceEntry& entry = entries[number];
            // Raised before the compares because port numbers and ids start at 1: the entry at
            // index 0 gives record 1.
            ++number;
            QCOMPARE(record->m_nPortNumber, number);
            QCOMPARE(record->id, number);
            QCOMPARE(record->m_nWord2, 0);
            QCOMPARE(record->m_strDevicePath, entry.devicePath);
            QCOMPARE(record->m_strName, entry.devicePath);
            QCOMPARE(record->m_bPresent, entry.hasHardware);
            QVERIFY(!record->m_pAssociatedSource);
        }
    }
    auto* acm = static_cast<CSerialPortInfo*>(records.GetAt(0));
    auto* ttyS = static_cast<CSerialPortInfo*>(records.GetAt(1));
    auto* ftdi = static_cast<CSerialPortInfo*>(records.GetAt(2));
    auto* prolific = static_cast<CSerialPortInfo*>(records.GetAt(3));
    QCOMPARE(acm->m_strFriendlyName, QStringLiteral("Arduino Uno (Arduino LLC)"));
    QCOMPARE(ttyS->m_strFriendlyName, QString());
    QCOMPARE(ftdi->m_strFriendlyName, QStringLiteral("FT232R USB UART (FTDI)"));
    QCOMPARE(prolific->m_strFriendlyName, QStringLiteral("Prolific"));
    records.DeleteAll();
}

void TestSerialPortInfo::sourcesAreLinkedByDevice()
{
    // Declared before the ports, so that by reverse order of destruction both pairs outlive the
    // CSerialPort objects opened on them.
    PtyPair direct;
    PtyPair linked;
    QVERIFY(direct.Open());
    QVERIFY(linked.Open());
    QTemporaryDir dir;
    const QString alias = dir.filePath(QStringLiteral("by-id-device"));
    // The alias differs from the slave path as a string, so comparing the two path texts alone
    // would not link onAlias to the third record.
    QVERIFY(QFile::link(linked.SlavePath(), alias));

    // an open source; a source reaching its device through a link; a closed source whose
    // device is not listed; a source with an id equal to a record's number but another device
    CSerialPort onDirect;
    QVERIFY(onDirect.OpenPort(nullptr, direct.SlavePath(), 9600, 'N', 8, 1));
    onDirect.id = 2417;
    CSerialPort onAlias;
    QVERIFY(onAlias.OpenPort(nullptr, alias, 9600, 'N', 8, 1));
    CSerialPort elsewhere;
    elsewhere.m_strDevicePath = QStringLiteral("/dev/ttyUSB7");
    elsewhere.id = 1;

    const QList<SerialDeviceEntry> entries = {
        {QStringLiteral("/dev/ttyUSB0"), QString(), QString(), true},
        {direct.SlavePath(), QString(), QString(), false},
        {linked.SlavePath(), QString(), QString(), false},
    };
    CNodeList records;
    // The sources come in another order than the entries, so a link made by position would fail
    // the checks below.
    BuildSerialPortRecords(records, entries, {&elsewhere, &onDirect, &onAlias});
    QCOMPARE(records.GetCount(), 3);
    QCOMPARE(static_cast<CSerialPortInfo*>(records.GetAt(0))->m_pAssociatedSource, nullptr);
    QCOMPARE(static_cast<CSerialPortInfo*>(records.GetAt(1))->m_pAssociatedSource, &onDirect);
    QCOMPARE(static_cast<CSerialPortInfo*>(records.GetAt(2))->m_pAssociatedSource, &onAlias);
    records.DeleteAll();
}

void TestSerialPortInfo::systemEnumeration()
{
    // Ports without a system location are not counted, so ReportSerialPorts must leave them out as
    // well.
    int expected = 0;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        expected += info.systemLocation().isEmpty() ? 0 : 1;

    CNodeList records;
    ReportSerialPorts(records, {});
    QCOMPARE(records.GetCount(), expected);
    int number = 0;
    QString previous;
    for (CSerialPortInfo* record : records.Items<CSerialPortInfo>()) {
        QCOMPARE(record->m_nPortNumber, ++number);
        QVERIFY2(record->m_strDevicePath.startsWith(QStringLiteral("/dev/")), qPrintable(record->m_strDevicePath));
        // Strictly greater, so a device listed twice fails here just as a wrong order does.
        QVERIFY(record->m_strDevicePath > previous);
        previous = record->m_strDevicePath;
    }
    records.DeleteAll();
}

QTEST_GUILESS_MAIN(TestSerialPortInfo)
#include "tst_serialportinfo.moc"
