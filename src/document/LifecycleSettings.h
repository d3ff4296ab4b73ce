#pragma once
// What the wizards and dialogs that create sources, targets, templates and
// elements hand to the main frame: plain values, so that the main frame's
// operations run the same with a dialog or a script. Each operation also takes
// whether the dialog was accepted (false: Cancel).

#include <QString>
#include <QStringList>

class CChartCSVTimeline;

// The new-source wizard's result.
struct UdpSourceSettings
{
    QString name;                     // empty: the default "UDPSource%d"
    QString description;
    QString address = QStringLiteral("127.0.0.1");
    int port = 0;
    bool commaDelimited = true;       // text rows; else binary records
    bool keyIsExternalId = false;
    bool usePrefix = false;
    QString prefix;
    int firstRecordOffset = 0;
    bool multiSensor = false;
    int recordStride = 36;
    int valueOffset = 4;
    bool showActivity = true;
};

// The CSV source dialog's result.
struct CsvSourceSettings
{
    QString name;                     // empty: the default "CSVSource%d"
    QString description;
    QString filePath;
    int sampleRate = 100;             // rows per second of the fixed rate
    bool loop = false;
    bool headerRow = false;
    bool useTimeColumn = true;
    int timeColumn = 1;
    bool keyIsExternalId = false;
    bool usePrefix = false;
    QString prefix;
    CChartCSVTimeline* timeline = nullptr;   // bound to the new source when given
};

// The COM source wizard's result: texts as the wizard's fields hold them.
struct SerialSourceSettings
{
    QString devicePath;               // the device the port opens
    QString portNumber = QStringLiteral("1");
    QString baudRate = QStringLiteral("9600");
    QString dataBits = QStringLiteral("8");
    QString stopBits = QStringLiteral("1");
    QString parity = QStringLiteral("None");   // its first character counts
    // The port's name and description (an empty name keeps the default) and the
    // message format its parser reads.
    QString name;
    QString description;
    bool textMode = true;             // comma-delimited lines; else byte-positioned packets
    bool usePrefix = false;           // messages begin with the header text
    QString prefix;
    bool multiSensor = false;
    bool keyIsExternalId = false;     // integer ids
    int valueOffset = 0;
    int valueWidth = 0;
    int valuesPerPacket = 0;
    int packetLength = 0;
};

// The new-target wizard's result.
struct UdpTargetSettings
{
    QString name = QStringLiteral("untitled");
    QString description;
    QString address = QStringLiteral("127.0.0.1");
    int port = 0;
    int senderOption = 0;
};

// The sensor dialog's result for a new template.
struct SensorSettings
{
    QString name;
    QString idText;                   // what the device sends ahead of the values
    QString description;
    int externalId = 0;
    QStringList elementNames;         // at most 50 are taken
};

// The element dialog's result for a new element.
struct SensorElementSettings
{
    QString name;                     // empty: the default "val%d"
    QString description;
    double minimum = 0.0;
    double maximum = 100.0;
    double scaleStep1 = 10.0;
    double scaleStep2 = 2.0;
};
