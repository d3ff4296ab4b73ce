#pragma once
// What the pallet analysis classes share: the extension block and the reserved
// tail of their records, the bounds on the counts their records carry, and the
// EPC tag record that both the scaled map and the image analyses list.
//
// The family is a closed model: nothing in the program creates, feeds or draws
// it; its objects hold their defaults and what their own records give them.

#include "model/NodeList.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;

namespace vx {

// Items of one list in a pallet record; more than this is a damaged file.
constexpr qint32 kMaxScaledItems = 32000;
// The fewest bytes a string takes in a record (a zero length byte).
constexpr qint32 kMinStringBytes = 1;

// Puts the thumb's top and bottom for `visible` of `count` rows from row `first`
// on a track, at the track's height per row in single precision; count > 0.
void PlaceScrollThumb(RECT& thumb, const RECT& track, int first, int visible, int count);

} // namespace vx

// Ten int32 slots, ten int32 flag slots, ten doubles and ten strings. The
// classes name the slots that carry members; the rest are written as zero and
// the strings are always written empty and dropped when read.
struct ScaledExtensionBlock
{
    static constexpr int kSlots = 10;
    qint32 I[kSlots] = {};
    qint32 F[kSlots] = {};
    double D[kSlots] = {};

    void Serialize(CArchive& ar);
};

// The reserved tail of the chart helpers' records: 5 int32, 5 doubles, 1 int32
// and 5 booleans. Only the first int32 and the first boolean ever carry a member;
// pass null for a slot that carries none (written as 0, skipped when read).
void SerializeReservedTail(CArchive& ar, qint32* firstInt = nullptr, bool* firstBool = nullptr);

// An EPC tag seen by the portal. Its owner writes the id and the code followed
// by four reserved values; the rest is run-time state.
class CScaledMapEPC : public CNode
{
public:
    // id, code, int32, boolean, int32, double
    static constexpr qint32 kMinRecordBytes = 4 + vx::kMinStringBytes + 4 + 1 + 4 + 8;

    CScaledMapEPC() = default;
    ~CScaledMapEPC() override;
    CScaledMapEPC(const CScaledMapEPC&) = delete;
    CScaledMapEPC& operator=(const CScaledMapEPC&) = delete;

    void Serialize(CArchive& ar);

    QString m_strEpc;
    CNodeList m_aRunLists[8];   // owning
    bool m_bPenMade = false;    // the tag's pen is never made
    QString m_aTexts[6];
    qint32 m_nIndex = -1;
    float m_fBest = -1.0e9f;
    qint32 m_nResetValue = 0;   // zeroed by the image analyses' run reset
    qint32 m_aRunWords[4] = {};
    double m_dRunValue = 0.0;
};
