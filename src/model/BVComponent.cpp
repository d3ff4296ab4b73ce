/*
 * Saves, loads, copies and lays out component boxes with their inputs, outputs and connections.
 * One Serialize per type handles both directions, the branch on IsStoring choosing which, so the
 * two branches must list the same fields in the same order. Saving and loading run from the
 * component down to its pins and from each pin to its connections. Copies are deep: the target's
 * lists are emptied and filled with new nodes, so two components never share a pin or a
 * connection. Loading ends with Layout, which replaces the pin rectangles just read.
 */
#include "model/BVComponent.h"

#include "model/RecordLists.h"
#include "platform/Archive.h"

#include <algorithm>

namespace {

// Each connection holds an id and five int32.
constexpr qint32 kConnectionBytes = 24;
// The smallest input and output records (empty texts, no connections).
constexpr qint32 kInputBytes = 4 + 1 + 1 + 16 + 16 + 4;
constexpr qint32 kOutputBytes = 4 + 3 + 16 + 16 + 1 + 4 + 1 + 1 + 4;

void CopyConnections(CNodeList& to, const CNodeList& from)
{
    to.DeleteAll();
    for (const CBVConnection* c : from.Items<CBVConnection>()) {
        auto* copy = new CBVConnection;
        copy->CopyFrom(*c);
        to.AddTail(copy);
    }
}

// What inputs and outputs share: texts, rows, colour and connections.
template <typename T> void CopyPinCommon(T& to, const T& from)
{
    to.m_strName = from.m_strName;
    to.m_strSecond = from.m_strSecond;
    to.m_strThird = from.m_strThird;
    to.m_rect = from.m_rect;
    to.m_rcLabel = from.m_rcLabel;
    to.m_rcValue = from.m_rcValue;
    to.m_crColour = from.m_crColour;
    CopyConnections(to.m_connections, from.m_connections);
}

// Both lists must be different ones: the target is emptied first, so a list copied onto itself
// would lose its pins. Run-time fields are asked for, so an input's copy points to the same source
// as the original.
template <typename T> void CopyPins(CNodeList& to, const CNodeList& from)
{
    to.DeleteAll();
    for (const T* pin : from.Items<T>()) {
        auto* copy = new T;
        copy->CopyFrom(*pin, true);
        to.AddTail(copy);
    }
}

// The count goes ahead of the records. Reading hands over the cap of kMaxConnections and the
// record size, 4 bytes of id and 5 times 4 of fields, which makes 24.
void SerializeConnections(CArchive& ar, CNodeList& connections)
{
    if (ar.IsStoring())
        vx::WriteCountedRecords<CBVConnection>(ar, connections);
    else
        vx::ReadCountedRecords<CBVConnection>(ar, connections, CBVComponent::kMaxConnections, kConnectionBytes,
                                              "connections");
}

} // namespace

void CBVConnection::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id;
        for (qint32 f : m_nFields)
            ar << f;
    } else {
        ar >> id;
        for (qint32& f : m_nFields)
            ar >> f;
    }
}

// The id is copied along with the fields, so a copied connection has the same id as its original.
void CBVConnection::CopyFrom(const CBVConnection& other)
{
    id = other.id;
    std::copy(std::begin(other.m_nFields), std::end(other.m_nFields), std::begin(m_nFields));
}

// The connections belong to this input alone, since copying makes new ones. m_pSource is only
// pointed to and is not deleted here.
CBVInput::~CBVInput()
{
    m_connections.DeleteAll();
}

void CBVInput::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_strName << m_strSecond;
        vx::SerializeRect(ar, m_rect);
        ar << m_nSourceId << m_nSensorItemId << m_nElement << m_nReserved;
    } else {
        ar >> id >> m_strName >> m_strSecond;
        vx::SerializeRect(ar, m_rect);
        ar >> m_nSourceId >> m_nSensorItemId >> m_nElement >> m_nReserved;
    }
    SerializeConnections(ar, m_connections);
}

void CBVInput::CopyFrom(const CBVInput& other, bool withRunTime)
{
    CopyPinCommon(*this, other);
    m_nReserved = other.m_nReserved;
    m_nSourceId = other.m_nSourceId;
    m_nSensorItemId = other.m_nSensorItemId;
    m_nElement = other.m_nElement;
    // Without the run-time part the copy has no source pointer and zeroed numbers, but it keeps
    // the ids of its source, sensor item and element.
    m_pSource = withRunTime ? other.m_pSource : nullptr;
    for (int i = 0; i < 2; ++i)
        m_nRunTime[i] = withRunTime ? other.m_nRunTime[i] : 0;
}

CBVOutput::~CBVOutput()
{
    m_connections.DeleteAll();
}

void CBVOutput::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_strName << m_strSecond << m_strThird;
        vx::SerializeRect(ar, m_rect);
        for (qint32 n : m_nNumbers)
            ar << n;
        ar << m_strFourth << qint32(m_crColour) << m_bFlag;
    } else {
        ar >> id >> m_strName >> m_strSecond >> m_strThird;
        vx::SerializeRect(ar, m_rect);
        for (qint32& n : m_nNumbers)
            ar >> n;
        ar >> m_strFourth;
        // The colour is stored as a signed 32-bit number and cast back, which leaves its bits
        // unchanged.
        m_crColour = COLORREF(ar.ReadInt());
        ar >> m_bFlag;
    }
    SerializeConnections(ar, m_connections);
}

void CBVOutput::CopyFrom(const CBVOutput& other, bool withRunTime)
{
    CopyPinCommon(*this, other);
    m_bFlag = other.m_bFlag;
    m_bSecondFlag = other.m_bSecondFlag;
    std::copy(std::begin(other.m_nNumbers), std::end(other.m_nNumbers), std::begin(m_nNumbers));
    for (int i = 0; i < 3; ++i)
        m_nRunTime[i] = withRunTime ? other.m_nRunTime[i] : 0;
}

// Deleting a pin runs its destructor, which deletes its connections in turn.
CBVComponent::~CBVComponent()
{
    m_inputs.DeleteAll();
    m_outputs.DeleteAll();
}

void CBVComponent::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_strName << m_strSecond;
        vx::SerializeRect(ar, m_rect);
        // Ten zeros hold the place of reserved numbers. Loading reads and drops as many, so
        // kReservedCount is part of the file format: another value would shift everything after
        // it.
        for (int i = 0; i < kReservedCount; ++i)
            ar << qint32(0);
        ar << qint32(m_inputs.GetCount()) << qint32(m_outputs.GetCount());
        vx::WriteRecords<CBVInput>(ar, m_inputs);
        vx::WriteRecords<CBVOutput>(ar, m_outputs);
        return;
    }
    ar >> id >> m_strName >> m_strSecond;
    vx::SerializeRect(ar, m_rect);
    for (int i = 0; i < kReservedCount; ++i)
        ar.ReadInt();
    // Both counts are read before any pin is created, in the order they were written.
    const qint32 inputs = ar.ReadCount(kMaxPins, kInputBytes, "component inputs");
    const qint32 outputs = ar.ReadCount(kMaxPins, 0, "component outputs");
    // both counts come before the records: the outputs' room is known only now
    if (qint64(inputs) * kInputBytes + qint64(outputs) * kOutputBytes > ar.BytesLeft())
        ar.ThrowBadData(QStringLiteral("The component's inputs and outputs run past the end of the file."));
    vx::ReadRecords<CBVInput>(ar, inputs, m_inputs);
    vx::ReadRecords<CBVOutput>(ar, outputs, m_outputs);
    // Needs both lists complete, because the longer one sets the height. The label and value
    // rectangles are not archived and get their places only here; the row height, pin width and
    // pin offset are not archived either, so the object's present values apply.
    Layout();
}

void CBVComponent::CopyFrom(const CBVComponent& other)
{
    m_strName = other.m_strName;
    m_strSecond = other.m_strSecond;
    m_strThird = other.m_strThird;
    m_rect = other.m_rect;
    m_nTabId = other.m_nTabId;
    m_bLocked = other.m_bLocked;
    m_nRowHeight = other.m_nRowHeight;
    m_nPinWidth = other.m_nPinWidth;
    m_nPinOffset = other.m_nPinOffset;
    CopyPins<CBVInput>(m_inputs, other.m_inputs);
    CopyPins<CBVOutput>(m_outputs, other.m_outputs);
}

// Keeps the box's left and right edges but replaces top and bottom, then centres each column of
// pins on the box's middle. Call it again after pins or row sizes change.
void CBVComponent::Layout()
{
    const int h = m_nRowHeight;
    const int w = m_nPinWidth;
    const int c = m_nPinOffset;
    const int pitch = h + 8;
    // Rows are 8 apart, with 8 left above and below the longer column. With three inputs, fewer
    // outputs and a row height of 40, the pitch is 48 and the height 3 * 48 + 8 = 152. One pin
    // would give 56, so the minimum of 100 applies.
    const int n = std::max(pitch * std::max(m_inputs.GetCount(), m_outputs.GetCount()) + 8, 100);
    m_rect.top = n / 2;
    m_rect.bottom = n + n / 2;
    const int middle = (m_rect.top + m_rect.bottom) / 2;

    // The last row has no gap after it, hence the 8 taken off. For those three inputs the box runs
    // from 76 to 228 with its middle at 152, so the first row starts at 152 - 68 = 84 and the last
    // ends at 220.
    int y = middle - (pitch * m_inputs.GetCount() - 8) / 2;
    for (CBVInput* input : m_inputs.Items<CBVInput>()) {
        // An input straddles the left edge: with a width of 128 and an offset of 40, 88 lie
        // outside the box and 40 inside. Outputs mirror this at the right edge.
        input->m_rect = RECT{m_rect.left + c - w, y, m_rect.left + c, y + h};
        input->m_rcLabel = RECT{input->m_rect.left + 16, y + 4, input->m_rect.right, y + h - 4};
        input->m_rcValue = input->m_rcLabel;
        y += pitch;
    }
    y = middle - (pitch * m_outputs.GetCount() - 8) / 2;
    for (CBVOutput* output : m_outputs.Items<CBVOutput>()) {
        output->m_rect = RECT{m_rect.right - c, y, m_rect.right - c + w, y + h};
        output->m_rcLabel = output->m_rect.Inflated(-4);
        output->m_rcValue = output->m_rcLabel;
        // The value takes the right part of the label, three quarters of the pin's width: 96 of
        // 128, while the label is 120 wide.
        output->m_rcValue.left = output->m_rcValue.right - int(w * 0.75);
        y += pitch;
    }
}
