#include "visuals/ThermalView.h"

#include <QtEndian>
#include <cstring>

int CThermalView::SetFrame(const char* datagram, qsizetype size)
{
    const qsizetype available = datagram ? qBound(qsizetype(0), size - kHeadBytes, qsizetype(kCells)) : 0;
    m_nLargestBinCount = 0;
    if (m_pHistogram)
        for (int i = 0; i < kBins; ++i)
            m_pHistogram[i].m_nCount = 0;
    for (int k = 0; k < kCells; ++k) {
        const int byte = k < available ? quint8(datagram[kHeadBytes + k]) : 0;
        switch (m_nMode) {
        case THERMAL_RAW: m_frameValues[k] = byte; break;
        case THERMAL_OFFSET: m_frameValues[k] = byte + 50; break;
        case THERMAL_HISTOGRAM:
            m_frameValues[k] = byte;
            if (m_pHistogram)
                m_nLargestBinCount = qMax(m_nLargestBinCount, ++m_pHistogram[byte].m_nCount);
            break;
        default: break;
        }
    }
    return 0;
}

void CThermalView::SetFrameSender(quint32 address, quint16 port)
{
    // sockaddr_in as it lies in memory: family (host order), port and address in network order
    std::memset(m_frameSender, 0, sizeof m_frameSender);
    const quint16 family = 2;   // AF_INET
    std::memcpy(m_frameSender, &family, 2);
    qToBigEndian(port, m_frameSender + 2);
    qToBigEndian(address, m_frameSender + 4);
}
