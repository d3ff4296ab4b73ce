#pragma once
// One outgoing message template of a command target (UDP or serial) and of a
// serial port's command lists, with its eight value slots and the results of its
// last composition (text, 512-byte output buffer, composed length).
//
// Compositions, pending-mask changes and a sender's copy of the output buffer all
// run under vx::ModelLock().

#include "model/NodeList.h"

#include <QString>
#include <atomic>

class CArchive;

enum CommandType : qint32 {
    COMMAND_TEXT = 0,     // fixed command text
    COMMAND_VALUES = 1,   // data reference values
    COMMAND_CUSTOM = 2,   // custom message entered in the output window
};

// The item an appended sequence number is joined to.
enum SequenceItem : qint32 {
    SEQUENCE_PREFIX = 0,
    SEQUENCE_COMMAND_ID = 1,
    SEQUENCE_COMMAND_TEXT = 2,
};

class CUDPTargetCommandElement
{
public:
    CUDPTargetCommandElement() = default;
    virtual ~CUDPTargetCommandElement() = default;

    // Everything but the byte position.
    void CopyFrom(const CUDPTargetCommandElement& other);
    void Serialize(CArchive& ar);

    double m_dValue = 0.0;          // as typed in the value dialog
    float m_fValue = 0.0f;          // the value composed and sent
    QString m_strName;
    QString m_strExtra;             // kept in the record, not used
    bool m_bUsed = false;
    bool m_bExtra = false;          // kept in the record, not used
    qint32 m_nIndex = 0;            // slot number given when the value was added
    qint32 m_nSourceWindowId = 0;   // output window feeding it; 0 for a static value
    qint32 m_nBytePos = 0;          // set by byte-positioned compositions; not archived
};

class CUDPTargetCommand : public CNode
{
public:
    static constexpr int kElementCount = 8;
    static constexpr int kOutputBufferSize = 512;
    static constexpr int kValueBytes = 4 * kElementCount;
    static constexpr int kMaxPadding = 10;
    // The smallest record: id, six empty texts, eight int32, nine flags, the value
    // count and eight elements (two int32, two empty texts, two flags, a double, a float).
    static constexpr int kMinRecordBytes = 4 + 6 + 8 * 4 + 9 + 4 + kElementCount * (2 * 4 + 2 + 2 + 8 + 4);

    CUDPTargetCommand();
    ~CUDPTargetCommand() override;
    CUDPTargetCommand(const CUDPTargetCommand&) = delete;
    CUDPTargetCommand& operator=(const CUDPTargetCommand&) = delete;

    // Takes over every setting of the other command for editing a working copy; the
    // element values, output, composed text, active, selected and list position stay.
    void CopyFrom(const CUDPTargetCommand& other);
    // Sets the value count to the number of used slots and returns it.
    int CountValues();
    // Throws CArchiveException on a short or damaged record.
    void Serialize(CArchive& ar);

    // Empties the composed text and zeroes the output buffer and the value staging.
    void ClearOutput();
    // Stages every slot's m_fValue as 4 little-endian bytes at 4 x i, sets each byte
    // position to n + 4 x i, and returns the staging bytes.
    const quint8* PlaceValueBytes(int n);
    // A bound window's value for slot n: stored as it is sent and the slot's pending
    // bit set. False, nothing changed, for a slot outside 0 to 7.
    bool SetArrivedValue(int n, float value);

    CUDPTargetCommandElement m_elements[kElementCount];
    QString m_strName;
    QString m_strText;
    char m_outputBuffer[kOutputBufferSize];
    qint32 m_nCommandType = COMMAND_TEXT;
    std::atomic<bool> m_bActive{false};   // due to be sent; written whole by any thread
    QString m_strDescription;
    QString m_strExternalId;
    qint32 m_nReserved1 = 0;
    qint32 m_nListIndex = 0;
    QString m_strPrefix;
    bool m_bUsePrefix = false;
    bool m_bUseExternalId = false;
    bool m_bCommaSeparated = true;
    QString m_strComposed;
    bool m_bSelected = false;
    qint32 m_nReserved2 = 0;
    bool m_bQuoteExternalId = false;
    bool m_bQuotePrefix = false;
    bool m_bUseSequence = false;
    bool m_bSequenceHasChars = false;
    QString m_strSequenceChars;
    bool m_bSequenceStandsAlone = true;   // not archived
    qint32 m_nEndChar = 0;
    bool m_bExternalIdIsInteger = false;
    qint32 m_nSequenceItem = SEQUENCE_PREFIX;
    qint32 m_nValueCount = 0;
    quint8 m_valueBytes[kValueBytes];
    quint8 m_nPendingMask = 0;            // bit i: value i arrived since the last send, or slot i unused
    qint32 m_nComposedLength = 0;
    qint32 m_nPadAfterExternalId = 0;
    qint32 m_nPadAfterPrefix = 0;
    bool m_bExternalIdAsChar = false;
};
