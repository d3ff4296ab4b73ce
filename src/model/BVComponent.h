#pragma once
// Processing components of the companion program: a box with a column of inputs on
// its left and of outputs on its right, each carrying its connections. An input can
// be bound to a sensor element and then receives its values.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;
class CDataSourceVL;
struct SystemTreeItem;

class CBVConnection : public CNode
{
public:
    static constexpr int kFieldCount = 5;

    void Serialize(CArchive& ar);
    void CopyFrom(const CBVConnection& other);

    qint32 m_nFields[kFieldCount] = {};
};

class CBVInput : public CNode
{
public:
    CBVInput() = default;
    ~CBVInput() override;
    CBVInput(const CBVInput&) = delete;
    CBVInput& operator=(const CBVInput&) = delete;

    void Serialize(CArchive& ar);
    // withRunTime: the source and the two run-time numbers too, else they are cleared.
    void CopyFrom(const CBVInput& other, bool withRunTime);

    CNodeList m_connections;     // CBVConnection, owned
    QString m_strName;           // the bound element's name, set when subscribed
    QString m_strSecond;
    QString m_strThird;          // copied, not archived
    RECT m_rect;
    RECT m_rcLabel;
    COLORREF m_crColour = 0;
    qint32 m_nReserved = 0;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorItemId = 0;
    qint32 m_nElement = 0;
    CDataSourceVL* m_pSource = nullptr;   // run time
    qint32 m_nRunTime[2] = {};
    bool m_bTextInput = false;   // takes the value text only
    QString m_strValue;          // the last value as text
    double m_dNumber = 0.0;      // the last value as a number
    RECT m_rcValue;
};

class CBVOutput : public CNode
{
public:
    CBVOutput() = default;
    ~CBVOutput() override;
    CBVOutput(const CBVOutput&) = delete;
    CBVOutput& operator=(const CBVOutput&) = delete;

    void Serialize(CArchive& ar);
    void CopyFrom(const CBVOutput& other, bool withRunTime);

    CNodeList m_connections;   // CBVConnection, owned
    QString m_strName;
    QString m_strSecond;
    QString m_strThird;
    RECT m_rect;
    RECT m_rcLabel;
    COLORREF m_crColour = 0xFFFFFF;
    bool m_bFlag = false;
    bool m_bSecondFlag = true;   // copied, not archived
    qint32 m_nNumbers[4] = {};
    QString m_strFourth;
    qint32 m_nRunTime[3] = {};
    RECT m_rcValue;
};

class CBVComponent : public CNode
{
public:
    static constexpr int kReservedCount = 10;
    // Sane caps for the counts read from a file.
    static constexpr qint32 kMaxPins = 1000;
    static constexpr qint32 kMaxConnections = 10000;

    CBVComponent() = default;
    ~CBVComponent() override;
    CBVComponent(const CBVComponent&) = delete;
    CBVComponent& operator=(const CBVComponent&) = delete;

    // Loading lays the component out once its outputs are read.
    void Serialize(CArchive& ar);
    // Texts, rectangle, tab, lock and sizes, and copies of every input and output
    // (with their run-time fields); not the id, colour, selection or tree item.
    void CopyFrom(const CBVComponent& other);
    // Places the box and its input and output rows from the row sizes.
    void Layout();

    QString m_strName;
    QString m_strSecond;
    QString m_strThird;   // copied, not archived
    RECT m_rect;
    CNodeList m_inputs;    // CBVInput, owned
    CNodeList m_outputs;   // CBVOutput, owned
    SystemTreeItem* m_pTreeItem = nullptr;
    qint32 m_nTabId = 0;
    bool m_bSelected = false;
    bool m_bLocked = false;
    qint32 m_nRowHeight = 40;
    qint32 m_nPinWidth = 128;
    qint32 m_nPinOffset = 40;
    COLORREF m_crColour = 15066598;   // red 230, green 229, blue 229
};
