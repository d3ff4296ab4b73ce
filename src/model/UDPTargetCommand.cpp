/*
 * Holds the settings of a command and its eight value slots, and moves them between objects,
 * archive records and staged output bytes. A value enters a slot through SetArrivedValue or a
 * load, and PlaceValueBytes turns the slots into wire bytes. The pending mask, one bit per slot,
 * is shared by arrival, copying and loading. Serialize on the command handles its own fields, then
 * has each slot handle its own, so storing and loading must keep exactly the same field order.
 */
#include "model/UDPTargetCommand.h"

#include "platform/Archive.h"

#include <QtEndian>
#include <cstring>

// Brings both value forms across, unlike the slot loop in CUDPTargetCommand::CopyFrom, which
// leaves the values of the target alone.
void CUDPTargetCommandElement::CopyFrom(const CUDPTargetCommandElement& other)
{
    m_nIndex = other.m_nIndex;
    m_nSourceWindowId = other.m_nSourceWindowId;
    m_strName = other.m_strName;
    m_strExtra = other.m_strExtra;
    m_bUsed = other.m_bUsed;
    m_bExtra = other.m_bExtra;
    m_fValue = other.m_fValue;
    m_dValue = other.m_dValue;
}

// The record has no tags or field lengths, so a field is known only by its place. Note that the
// double precedes the float. A change to order or type on one side makes every later field read
// from the wrong bytes.
void CUDPTargetCommandElement::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nIndex << m_nSourceWindowId << m_strName << m_strExtra << m_bUsed << m_bExtra << m_dValue
           << m_fValue;
    } else {
        ar >> m_nIndex >> m_nSourceWindowId >> m_strName >> m_strExtra >> m_bUsed >> m_bExtra >> m_dValue
            >> m_fValue;
    }
}

// ---------------------------------------------------------------------------

CUDPTargetCommand::CUDPTargetCommand()
{
    // The two byte arrays have no initialisers in the class, so without this call they would start
    // with indeterminate contents.
    ClearOutput();
}

CUDPTargetCommand::~CUDPTargetCommand() = default;

// Touches only the text and the two buffers. The slot values, the pending mask and
// m_nComposedLength keep what they had.
void CUDPTargetCommand::ClearOutput()
{
    m_strComposed.clear();
    std::memset(m_outputBuffer, 0, sizeof m_outputBuffer);
    std::memset(m_valueBytes, 0, sizeof m_valueBytes);
}

bool CUDPTargetCommand::SetArrivedValue(int n, float value)
{
    // The range check must come first, because n is used both as an array index and as a shift
    // count.
    if (n < 0 || n >= kElementCount)
        return false;
    m_elements[n].m_fValue = value;
    // The other bits are kept, so arrivals add up: with mask 0x01, a value for slot 3 gives 0x09.
    // The cast brings the int result of the OR back to eight bits.
    m_nPendingMask = quint8(m_nPendingMask | (1u << n));
    return true;
}

// All eight slots are staged, used or not, so slot i has a fixed offset. With n = 9, slot 2 fills
// staging bytes 8 to 11 and gets byte position 17. The pointer returned refers to the member
// array, so the next call or ClearOutput changes what it shows.
const quint8* CUDPTargetCommand::PlaceValueBytes(int n)
{
    for (int i = 0; i < kElementCount; ++i) {
        qToLittleEndian<float>(m_elements[i].m_fValue, m_valueBytes + 4 * i);
        m_elements[i].m_nBytePos = n + 4 * i;
    }
    return m_valueBytes;
}

int CUDPTargetCommand::CountValues()
{
    int used = 0;
    for (const CUDPTargetCommandElement& e : m_elements)
        used += e.m_bUsed ? 1 : 0;
    m_nValueCount = used;
    return used;
}

void CUDPTargetCommand::CopyFrom(const CUDPTargetCommand& other)
{
    // Copying a command onto itself would change nothing, so the work is skipped.
    if (&other == this)
        return;
    // The id is taken over too, so afterwards both commands carry the same one.
    id = other.id;
    m_strName = other.m_strName;
    m_strDescription = other.m_strDescription;
    m_strText = other.m_strText;
    m_strExternalId = other.m_strExternalId;
    m_strPrefix = other.m_strPrefix;
    m_strSequenceChars = other.m_strSequenceChars;
    m_nCommandType = other.m_nCommandType;
    m_nEndChar = other.m_nEndChar;
    m_nSequenceItem = other.m_nSequenceItem;
    m_nPadAfterPrefix = other.m_nPadAfterPrefix;
    m_nPadAfterExternalId = other.m_nPadAfterExternalId;
    m_nValueCount = other.m_nValueCount;
    m_nReserved1 = other.m_nReserved1;
    m_nReserved2 = other.m_nReserved2;
    m_bUseExternalId = other.m_bUseExternalId;
    m_bUsePrefix = other.m_bUsePrefix;
    m_bCommaSeparated = other.m_bCommaSeparated;
    m_bQuoteExternalId = other.m_bQuoteExternalId;
    m_bQuotePrefix = other.m_bQuotePrefix;
    m_bUseSequence = other.m_bUseSequence;
    m_bSequenceHasChars = other.m_bSequenceHasChars;
    m_bSequenceStandsAlone = other.m_bSequenceStandsAlone;
    m_bExternalIdIsInteger = other.m_bExternalIdIsInteger;
    m_bExternalIdAsChar = other.m_bExternalIdAsChar;
    m_nPendingMask = other.m_nPendingMask;
    m_nComposedLength = other.m_nComposedLength;
    // Copied field by field rather than with the slot's own CopyFrom, which would also overwrite
    // m_fValue and m_dValue. The byte position, which that method leaves out, is taken over here.
    for (int i = 0; i < kElementCount; ++i) {
        CUDPTargetCommandElement& e = m_elements[i];
        const CUDPTargetCommandElement& o = other.m_elements[i];
        e.m_bUsed = o.m_bUsed;
        e.m_nIndex = o.m_nIndex;
        e.m_nSourceWindowId = o.m_nSourceWindowId;
        e.m_strName = o.m_strName;
        e.m_strExtra = o.m_strExtra;
        e.m_bExtra = o.m_bExtra;
        e.m_nBytePos = o.m_nBytePos;
    }
}

void CUDPTargetCommand::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id;
        ar << m_strName << m_strDescription << m_strText << m_strExternalId << m_strPrefix << m_strSequenceChars;
        ar << m_nReserved1 << m_nCommandType << m_nEndChar << m_nSequenceItem << m_nPadAfterPrefix
           << m_nPadAfterExternalId << m_nValueCount << m_nReserved2;
        ar << m_bUseExternalId << m_bUsePrefix << m_bCommaSeparated << m_bQuoteExternalId << m_bQuotePrefix
           << m_bUseSequence << m_bSequenceHasChars << m_bExternalIdIsInteger << m_bExternalIdAsChar;
        // Written again after the flags because loading expects an int32 here; dropping it would
        // shift all eight slots by four bytes.
        ar << m_nValueCount;
        for (CUDPTargetCommandElement& e : m_elements)
            e.Serialize(ar);
        return;
    }

    ar >> id;
    ar >> m_strName >> m_strDescription >> m_strText >> m_strExternalId >> m_strPrefix >> m_strSequenceChars;
    ar >> m_nReserved1 >> m_nCommandType >> m_nEndChar >> m_nSequenceItem >> m_nPadAfterPrefix
        >> m_nPadAfterExternalId >> m_nValueCount >> m_nReserved2;
    ar >> m_bUseExternalId >> m_bUsePrefix >> m_bCommaSeparated >> m_bQuoteExternalId >> m_bQuotePrefix
        >> m_bUseSequence >> m_bSequenceHasChars >> m_bExternalIdIsInteger >> m_bExternalIdAsChar;
    // Stored twice; the second copy is the one that counts. It bounds the slots composed.
    ar >> m_nValueCount;
    // Accepts 0 to 8. The minimum item size of 0 turns off the check against the bytes left, as
    // the record holds eight slots whatever the count says. A throw here leaves the fields above
    // already replaced and the slots not yet read.
    ar.CheckCount(m_nValueCount, kElementCount, 0, "command value");
    // Not part of the record, so it is put back to its default; otherwise an object loaded a
    // second time would keep its earlier setting.
    m_bSequenceStandsAlone = true;
    m_nPendingMask = 0;
    // Rebuilds the mask so that only used slots still wait for a value. With slots 0 and 1 used,
    // the result is 0xFC, and it becomes 0xFF once both values have arrived.
    for (int i = 0; i < kElementCount; ++i) {
        m_elements[i].Serialize(ar);
        if (m_elements[i].m_bUsed)
            m_nPendingMask = quint8(m_nPendingMask & ~(1u << i));
        else
            m_nPendingMask = quint8(m_nPendingMask | (1u << i));
    }
}
