#pragma once
// Small stand-ins for the concrete source and target kinds: the shared bases with
// the kind chosen by the test.

#include "links/DataSourceBase.h"
#include "links/DataTargetBase.h"

class TestSource : public CDataSourceBase
{
public:
    explicit TestSource(qint32 kind = SOURCE_UDP) : m_nKind(kind) {}
    int Kind() const override { return m_nKind; }
    int ImportSensorItems(const QString& path) override
    {
        m_strImported = path;
        return 3;
    }

    qint32 m_nKind;
    QString m_strImported;
};

class TestTarget : public CDataTargetBase
{
public:
    explicit TestTarget(qint32 kind = TARGET_UDP, qint32 portId = 0) : m_nKind(kind), m_nPortId(portId) {}
    int Kind() const override { return m_nKind; }
    qint32 GetPortId() const override { return m_nPortId; }
    int SendCommand(CUDPTargetCommand&) override
    {
        ++m_nSends;
        return 1;
    }

    qint32 m_nKind;
    qint32 m_nPortId;
    int m_nSends = 0;
};
