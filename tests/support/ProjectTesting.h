#pragma once
// A document on a main frame of its own, driven without widgets, and a project
// with one of every source and target kind to save, reopen and damage.

#include "RecordingHooks.h"
#include "ScriptedUi.h"
#include "document/MainFrameCore.h"
#include "document/bvxlinkDoc.h"
#include "links/COMTarget.h"
#include "links/CSVSource.h"
#include "links/SerialPort.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/DisplayTab.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

#include <QFile>
#include <QString>
#include <memory>

// The frame outlives the document that works on it; the hooks outlive both.
struct DocFixture
{
    DocFixture()
    {
        frame.SetHooks(&hooks);
        doc = std::make_unique<CbvxlinkDoc>(frame);
    }
    ~DocFixture()
    {
        doc.reset();
        frame.SetHooks(nullptr);
    }

    ScriptedUi ui;
    RecordingHooks hooks;
    CMainFrameCore frame;
    std::unique_ptr<CbvxlinkDoc> doc;
};

namespace projecttest {

// A port no source can bind, whatever single byte of it is changed: the top byte
// makes it too large, negative, or 0 (any free port).
constexpr qint32 kUnbindablePort = 0x40000000;

inline void AddTemplates(CDataSourceBase& source, int count, int elements)
{
    for (int t = 0; t < count; ++t) {
        CUDPSourceSensorItem* item = source.AddSensor(0, QStringLiteral("T%1").arg(t));
        item->m_strExtName = QStringLiteral("$T%1").arg(t);
        item->m_nExternalId = 10 + t;
        for (int e = 0; e < elements; ++e)
            item->AddElement(e, QStringLiteral("e%1").arg(e));
    }
}

inline void AddCommands(CDataTargetBase& target, qint32 firstId, int count)
{
    for (int c = 0; c < count; ++c)
        target.AddCommand(firstId + c, QStringLiteral("cmd%1").arg(c), QStringLiteral("GO%1").arg(c));
}

// How much of each kind a test project holds.
struct ProjectSize
{
    int udpPairs = 2;        // UDP sources and UDP targets
    int templates = 2;       // per source
    int elements = 3;        // per template
    int commands = 3;        // per target
    bool secondSerial = true;   // a second serial source and a COM target without a port
};

// One of every kind: UDP sources and targets, a CSV source, a serial source on
// serialDevice (and one on a device that does not exist), their COM targets (and
// one whose port is not in the project), two tabs.
inline void BuildProject(DocFixture& f, qint32 udpPort, const QString& csvPath, const QString& serialDevice,
                         const ProjectSize& size = {})
{
    CMainFrameCore& frame = f.frame;
    CSystem& system = f.doc->System();
    system.m_strName = QStringLiteral("Bench");
    system.m_strDescription = QStringLiteral("two rigs");
    for (int i = 0; i < size.udpPairs; ++i) {
        auto* source = new CUDPSource;
        source->id = 101 + i;
        source->m_strName = QStringLiteral("UDP %1").arg(i);
        source->m_nPort = udpPort;
        source->m_bCommaDelimited = true;
        // as a loaded source binding its socket again leaves them
        source->m_bSocketOptionSet = true;
        source->m_bBound = udpPort == 0;
        source->m_pSystem = &system;
        AddTemplates(*source, size.templates, size.elements);
        frame.m_udpManager.m_sources.AddTail(source);

        auto* target = new CUDPTarget;
        target->id = 201 + i;
        target->m_strName = QStringLiteral("Rig %1").arg(i);
        target->m_strIPAddress = QStringLiteral("127.0.0.1");
        target->m_nPort = 9;
        AddCommands(*target, 1, size.commands);
        frame.m_udpManager.m_targets.AddTail(target);
    }
    auto* csv = new CCSVSource;
    csv->id = 301;
    csv->m_strName = QStringLiteral("Replay");
    csv->SetFile(csvPath, QStringLiteral("replay.csv"));
    AddTemplates(*csv, 1, 2);
    frame.m_csvSourceMgr.m_sources.AddTail(csv);

    const QString devices[2] = {serialDevice, QStringLiteral("/nonexistent-vistrel/ttyVX0")};
    for (int i = 0; i < (size.secondSerial ? 2 : 1); ++i) {
        auto* port = new CSerialPort;
        port->id = 401 + i;
        port->m_strName = CSerialPort::DefaultName(devices[i]);
        port->m_strDevicePath = devices[i];
        AddTemplates(*port, 1, 2);
        frame.m_serialPortMgr.AddPort(port);
        auto* target = new CCOMTarget;
        target->id = 501 + i;
        target->m_strName = QStringLiteral("Serial %1").arg(i);
        target->m_nPortId = port->id;
        AddCommands(*target, 1, 2);
        frame.m_comTargetsMgr.AddTarget(target);
    }
    if (size.secondSerial) {
        auto* orphan = new CCOMTarget;   // its port is not in the project
        orphan->id = 503;
        orphan->m_strName = QStringLiteral("Serial gone");
        orphan->m_nPortId = 499;
        frame.m_comTargetsMgr.AddTarget(orphan);
    }
    CDisplayTabMgr& tabs = frame.m_displayTabMgr;
    tabs.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
    CDisplayTab* second = tabs.AddTab(77, QStringLiteral("Second"), 0x123456);
    second->m_extraData.m_nGridSpacing = 20;
    second->m_extraData.m_ptScroll = POINT{5, -6};
    tabs.m_nCurrentTabId = 77;
}

// The smallest project with one of every kind, for tests that open it many times.
inline ProjectSize SmallProject()
{
    return ProjectSize{1, 1, 2, 1, false};
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A new, empty project saved to path.
inline bool SaveNewProject(const QString& path)
{
    DocFixture f;
    return f.doc->OnNewDocument() && f.doc->OnSaveDocument(path);
}

// A new project holding one UDP source on the port, saved to path (so that Run has
// something to start).
inline bool SaveWithUdpSource(const QString& path, const QString& name, quint16 port)
{
    DocFixture f;
    if (!f.doc->OnNewDocument())
        return false;
    UdpSourceSettings s;
    s.name = name;
    s.port = port;
    return f.frame.AddUDPSource(s) && f.doc->OnSaveDocument(path);
}

} // namespace projecttest
