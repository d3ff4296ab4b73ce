/*
 * Holds what both receiver modes share: Run refuses to start without an owner and a source, then
 * hands the thread to the UDP or CSV loop, and Wake follows the same mode.
 */
#include "links/DataReceiver.h"

#include "platform/CSVFile.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"

CDataReceiver::CDataReceiver() : m_buffer(kBufferSize + 1, '\0') {}

CDataReceiver::~CDataReceiver() = default;

void CDataReceiver::SetOwnerWindow(QObject* owner)
{
    vx::Trace(lcLinks, QStringLiteral("CDataReceiver: Receiver Thread setting owner window...\n"));
    CMyThread::SetOwnerWindow(owner);
    // A notify window set earlier is kept; the owner just fills the gap.
    if (!m_pNotifyWnd)
        m_pNotifyWnd = owner;
}

int CDataReceiver::SplitCsvLine(QStringView text, QStringList& fields)
{
    CCSVFile::SplitRow(text, fields);
    return int(fields.size());
}

void CDataReceiver::AssignLatin1(QString& text, const char* data, qsizetype size)
{
    text.resize(size);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    // Where char is signed, a plain copy would sign-extend: byte 0xE9 must become 0x00E9, not
    // 0xFFE9.
    for (qsizetype i = 0; i < size; ++i)
        out[i] = uchar(data[i]);
}

int CDataReceiver::Run()
{
    if (!GetOwnerWindow()) {
        vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("MSG 100: Receiver thread exiting, no owner."));
        return -1;
    }
    if (!m_pSource) {
        vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("MSG 102: Receiver thread exiting, no UDP source parent."));
        return -1;
    }
    if (m_pNotifyWnd)
        vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("MSG 104: Entering Receiver thread - success."));
    return m_nMode == RECEIVER_UDP ? RunUdp() : RunCsv();
}

void CDataReceiver::Wake()
{
    CMyThread::Wake();
    // The mode must not change after launch, or a receive blocked in RunUdp would miss this.
    if (m_nMode == RECEIVER_UDP)
        WakeUdp();
}
