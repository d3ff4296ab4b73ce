#pragma once
// A UDP source on a loopback port with its receiver thread, a main frame core with
// recording hooks and a canvas renderer, a scripted user interface and a socket to
// send from: for tests that send real datagrams to a source.

#include "RecordingHooks.h"
#include "ScriptedUi.h"
#include "display/DrawnObjectList.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/DataReceiver.h"
#include "links/UDPSource.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/UdpSocket.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>
#include <memory>

class UdpSourceRig
{
public:
    UdpSourceRig()
    {
        frame.SetHooks(&hooks);
        frame.m_pSystem = &system;
        source = std::make_unique<CUDPSource>();
        source->id = 11;
        source->m_strName = QStringLiteral("UDPSource1");
        source->m_pSystem = &system;
        source->m_pMainFrame = &frame;
        source->CreateSocket(QStringLiteral("127.0.0.1"), 0);
        port = source->Socket().LocalPort();
        sender.Open();
    }
    ~UdpSourceRig() { source.reset(); }
    UdpSourceRig(const UdpSourceRig&) = delete;
    UdpSourceRig& operator=(const UdpSourceRig&) = delete;

    // Launches the receiver and releases it; false when either failed.
    bool Start()
    {
        source->StartReceiverThread(&frame);
        return source->GetReceiver() && source->m_thread.Start() == START_SUCCESS;
    }

    bool Send(const QByteArray& datagram, vx::UdpSocket* from = nullptr)
    {
        vx::UdpSocket& s = from ? *from : sender;
        return s.SendTo(datagram.constData(), datagram.size(), 0x7F000001, port) == datagram.size();
    }

    // A template with n elements whose value texts are "old" (made under the lock: the
    // receiver may be running).
    CUDPSourceSensorItem* AddTemplate(const QString& idText, qint32 externalId, int n = 2)
    {
        vx::ModelLocker lock(vx::ModelLock());
        CUDPSourceSensorItem* item = source->AddSensor(0, idText);
        item->m_strExtName = idText;
        item->m_nExternalId = externalId;
        for (int i = 0; i < n; ++i)
            item->AddElement(i, QStringLiteral("v%1").arg(i))->m_strValue = QStringLiteral("old");
        return item;
    }

    // An input window fed by element k of the template.
    CUDPGauge* Subscribe(CUDPSourceSensorItem* item, int k)
    {
        auto* window = new CUDPGauge;
        window->m_nKind = INPUTWIN_VALUE;
        vx::ModelLocker lock(vx::ModelLock());
        window->id = system.m_listInputWindows.GetUniqueRandomId(32000);
        system.m_listInputWindows.AddTail(window);
        item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window->id, k, window, true);
        return window;
    }

    static QStringList Texts(const CUDPSourceSensorItem* item)
    {
        vx::ModelLocker lock(vx::ModelLock());
        QStringList out;
        for (int i = 0; i < item->m_nElementCount; ++i)
            out << item->m_elements[i].m_strValue;
        return out;
    }

    static double Value(const CUDPGauge* window)
    {
        vx::ModelLocker lock(vx::ModelLock());
        return window->m_dValue;
    }

    // The newest row of the ring, and its mark word.
    QByteArray LatestRow(qint32* markWord = nullptr) const
    {
        QByteArray row;
        source->m_rawRows.ForEachNewest(1, [&](const CCircularTextBuffer::Slot& slot, int) {
            row = QByteArray(slot.m_bytes, slot.m_nLength);
            if (markWord)
                *markWord = slot.m_nMarkWord;
        });
        return row;
    }

    // Sends a row that no template matches and waits until the ring shows it: every
    // datagram sent before it has been handled. Needs a running source showing activity.
    bool Sync(int timeoutMs = 20000)
    {
        const QByteArray marker = "SYNC" + QByteArray::number(++m_nSyncs);
        if (!Send(marker))
            return false;
        return QTest::qWaitFor([&] { return LatestRow() == marker; }, timeoutMs);
    }

    // The activity log's first tab without the receiver's start line.
    QStringList Lines() const
    {
        QStringList lines = ui.Lines(vx::OUTPUT_DESIGN);
        lines.removeAll(QStringLiteral("MSG 104: Entering Receiver thread - success."));
        return lines;
    }

    // Hook calls other than the coalesced sensor activity.
    QStringList Calls() const
    {
        QStringList calls = hooks.m_calls;
        calls.removeAll(QStringLiteral("SensorActivity"));
        return calls;
    }

    ScriptedUi ui;
    RecordingHooks hooks;
    CMainFrameCore frame;
    CSystem system;
    CDrawnObjectList& display = frame.m_drawnObjects;
    std::unique_ptr<CUDPSource> source;
    vx::UdpSocket sender;
    quint16 port = 0;

private:
    int m_nSyncs = 0;
};
