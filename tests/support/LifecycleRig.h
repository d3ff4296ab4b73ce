#pragma once
// A main frame core with an active document (system model), recording hooks and a
// scripted user interface: for driving the frame's source and target operations
// and the live run control headless.

#include "RecordingHooks.h"
#include "ScriptedUi.h"
#include "document/MainFrameCore.h"
#include "model/System.h"
#include "platform/UdpSocket.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

class LifecycleRig
{
public:
    LifecycleRig()
    {
        frame.SetHooks(&hooks);
        frame.m_pSystem = &system;
    }
    ~LifecycleRig()
    {
        // the simulation sender talks through the frame's link: it goes first
        system.StopSimulationSender();
        frame.SetHooks(nullptr);
    }
    LifecycleRig(const LifecycleRig&) = delete;
    LifecycleRig& operator=(const LifecycleRig&) = delete;

    // A UDP port nobody holds right now.
    static int FreeUdpPort()
    {
        vx::UdpSocket probe;
        return probe.Open() && probe.Bind(0) ? probe.LocalPort() : 0;
    }

    CDataSourceVL* AddUdpSource(int port = 0)
    {
        UdpSourceSettings settings;
        settings.port = port;
        return frame.AddUDPSource(settings);
    }

    // A CSV source replaying a small file (it only advances while the system is live).
    CDataSourceVL* AddCsvSource()
    {
        const QString path = dir.filePath(QStringLiteral("rows%1.csv").arg(++m_nFiles));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write("1,T1,5\r\n2,T1,6\r\n");
        file.close();
        CsvSourceSettings settings;
        settings.filePath = path;
        return frame.AddCSVSource(settings);
    }

    CDataTargetVL* AddUdpTarget(int port)
    {
        UdpTargetSettings settings;
        settings.port = port;
        return frame.AddUDPTarget(settings);
    }

    QStringList Lines() const
    {
        QStringList lines = ui.Lines(vx::OUTPUT_DESIGN);
        lines.removeAll(QStringLiteral("MSG 104: Entering Receiver thread - success."));
        return lines;
    }

    QTemporaryDir dir;
    ScriptedUi ui;
    RecordingHooks hooks;
    // the model outlives the frame: deleting targets and sources unbinds its windows
    CSystem system;
    CMainFrameCore frame;

private:
    int m_nFiles = 0;
};
