/*
 * Fills a new record with its fixed type names and with entries named by their index, each given a
 * random colour.
 */
#include "links/SerialAutoParseRecord.h"

#include "platform/Random.h"

SerialAutoParseRecord::SerialAutoParseRecord()
    : m_typeNames{QStringLiteral("float"), QStringLiteral("int"), QStringLiteral("uint"), QStringLiteral("bool"),
                  QString(), QStringLiteral("str")}
{
    for (int i = 0; i < kEntryCount; ++i) {
        // Blue is drawn first: red and green 100..220, blue 50..255.
        const int blue = 50 + vx::Rand() % 206;
        // Separate statements fix the order of the draws, which function arguments would leave
        // open.
        const int red = 100 + vx::Rand() % 121;
        const int green = 100 + vx::Rand() % 121;
        m_entries[i].m_strName = QString::number(i);
        m_entries[i].m_color = vx::Rgb(red, green, blue);
    }
}
