// Writes the example project and its recording: make_example <folder>.
// The project is built through the model's own operations (sources, templates,
// the component factory) and saved as the program saves; the recording is a few
// minutes of made-up but plausible flight telemetry that the CSV source replays in
// a loop. The replay file is stored by a path relative to the project, so the
// example works wherever the folder lives.

#include "ProjectTesting.h"
#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ComponentFactory.h"
#include "model/DisplayTabMgr.h"
#include "model/OutputTemplate.h"
#include "model/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtMath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kUdpTargetPort = 47311;
constexpr int kAirspeedScalePreset = 8;   // "Partial 0 to 240"
constexpr int kEngineScalePreset = 10;    // "0-1000"
// Source and target panels show whole in a canvas this wide (a 1,400 x 900 window
// beside its panes); target panels that do not go here.
constexpr int kPanelsRight = 900;
constexpr int kTargetPanelsLeft = 380;
const char* const kRecording = "flight-recording.csv";
const QStringList kElements{QStringLiteral("Time"),     QStringLiteral("Airspeed"), QStringLiteral("Groundspeed"),
                            QStringLiteral("EngineTemp"), QStringLiteral("OilTemp"), QStringLiteral("Pitch"),
                            QStringLiteral("Roll"),     QStringLiteral("Gear")};
enum Element { TIME, AIRSPEED, GROUNDSPEED, ENGINE, OIL, PITCH, ROLL, GEAR };

// Three minutes at ten rows a second: take-off, climb, a few turns, approach, landing.
QByteArray Recording()
{
    QByteArray out = "Sensor,Time,Airspeed,Groundspeed,EngineTemp,OilTemp,Pitch,Roll,Gear\n";
    const int rows = 1800;
    for (int i = 0; i < rows; ++i) {
        const double t = i / 10.0;
        const double phase = t / 180.0;                      // 0..1 over the flight
        const double cruise = qSin(phase * M_PI);            // 0 on the ground, 1 mid-flight
        // within the airspeed dial's scale of 0 to 240
        const double airspeed = 60.0 + 165.0 * cruise + 10.0 * qSin(t / 7.0);
        const double ground = airspeed + 15.0 * qSin(t / 23.0);
        const double engine = 180.0 + 420.0 * qMin(1.0, t / 20.0) + 25.0 * qSin(t / 11.0);
        const double oil = 40.0 + 45.0 * qMin(1.0, t / 60.0) + 3.0 * qSin(t / 17.0);
        const double pitch = 12.0 * qCos(phase * M_PI) * (cruise > 0.2 ? 0.4 : 1.0) + 3.0 * qSin(t / 5.0);
        const double roll = 30.0 * qSin(t / 13.0) * cruise;
        const int gear = cruise < 0.35 ? 1 : 0;
        out += QStringLiteral("FLT,%1,%2,%3,%4,%5,%6,%7,%8\n")
                   .arg(i * 100)
                   .arg(airspeed, 0, 'f', 1)
                   .arg(ground, 0, 'f', 1)
                   .arg(engine, 0, 'f', 1)
                   .arg(oil, 0, 'f', 1)
                   .arg(pitch, 0, 'f', 2)
                   .arg(roll, 0, 'f', 2)
                   .arg(gear)
                   .toLatin1();
    }
    return out;
}

const COutputTemplate& Entry(CSystem& system, const char* name)
{
    for (COutputTemplate* entry : system.m_listOutputTemplates.Items<COutputTemplate>())
        if (entry->m_strName == QLatin1String(name))
            return *entry;
    std::fprintf(stderr, "no catalogue entry \"%s\"\n", name);
    std::exit(1);
}

// The scale a window fills and turns its needle against: its range is kept with the
// limits (the windows compute from it, as the property dialog writes it).
void Scale(CUDPGauge* window, double minimum, double maximum)
{
    window->m_dMin = minimum;
    window->m_dMax = maximum;
    window->m_dRange = maximum - minimum;
}

void Bind(CUDPGauge* window, const CUDPSourceSensorItem* item, qint32 sourceId, int element, const QString& title)
{
    window->m_nSourceId = sourceId;
    window->m_nSensorItemId = item->id;
    window->m_nSensorExtId = item->m_nExternalId;
    window->m_nElement = element;
    window->m_strTitle = title;
    window->m_strSensorName = kElements[element];
    // a clean panel: no binding labels around the windows
    window->m_bShowCompanionId = false;
    window->m_bShowCompanionName = false;
    window->m_bShowSensorId = false;
    window->m_bShowSensorName = false;
}

// The second example, panels.bvxl, came with its UDP sources on port 0, where nothing
// reaches them: each source without a port gets its own, after the rig's; and its
// target panels are moved where a smaller window shows them; every raw view starts closed.
bool GivePanelsTheirPorts(const QDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("panels.bvxl"));
    if (!QFile::exists(path))
        return true;
    DocFixture f;
    if (!f.doc->OnOpenDocument(path)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return false;
    }
    int next = kUdpTargetPort + 10;
    int given = 0;
    for (CUDPSource* source : f.frame.m_udpManager.m_sources.Items<CUDPSource>()) {
        if (source->m_nPort > 0)
            continue;
        source->m_nPort = next++;
        ++given;
    }
    // the target panels sat at the right of a 1,560-pixel window, out of sight in a
    // smaller one: they go beside the source panels
    for (CDataTargetVL* entry : f.frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>()) {
        RECT& panel = entry->Target()->m_rcPanel;
        if (panel.right <= kPanelsRight)
            continue;
        panel.Offset(kTargetPanelsLeft - panel.left, 0);
        ++given;
    }
    // a raw view opened below a panel ran under the panels beneath it, over the
    // canvas: they start closed (a double click on a panel's top bar opens one)
    for (CDataSourceVL* entry : f.frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (CDataSourceBase* source = entry->Source(); source && source->GetShowActivity()) {
            source->SetShowActivity(false);
            ++given;
        }
    for (CDataTargetVL* entry : f.frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        if (CDataTargetBase* target = entry->Target(); target && target->GetShowActivity()) {
            target->SetShowActivity(false);
            ++given;
        }
    if (given == 0)
        return true;
    if (!f.doc->OnSaveDocument(path)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QFile csv(folder.filePath(QLatin1String(kRecording)));
    if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate) || csv.write(Recording()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv.fileName()));
        return 1;
    }
    csv.close();

    DocFixture f;
    CMainFrameCore& frame = f.frame;
    CSystem& system = f.doc->System();
    system.BuildComponentCatalogue();
    CDisplayTabMgr& tabs = frame.m_displayTabMgr;
    tabs.DeleteAll();
    CDisplayTab* flight = tabs.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Flight"), 0xF4F4F4);
    CDisplayTab* commands = tabs.AddTab(0, QStringLiteral("Commands"), 0xF4F4F4);

    // the replay source, its one template and the loopback command target
    CsvSourceSettings source;
    source.name = QStringLiteral("Flight Recording");
    source.filePath = csv.fileName();
    source.loop = true;
    source.headerRow = true;
    source.useTimeColumn = true;
    source.timeColumn = 1;
    CDataSourceVL* sourceEntry = frame.AddCSVSource(source);
    auto* replay = static_cast<CCSVSource*>(sourceEntry->Source());
    SensorSettings sensor;
    sensor.name = QStringLiteral("Flight");
    sensor.idText = QStringLiteral("FLT");
    sensor.externalId = 1;
    sensor.elementNames = kElements;
    CUDPSourceSensorItem* item = frame.AddSensorToSource(sourceEntry, sensor);
    const qint32 sourceId = replay->id;
    replay->m_rcPanel = RECT{4, 34, 314, 74};
    replay->m_bShowActivity = false;

    UdpTargetSettings target;
    target.name = QStringLiteral("Loopback Rig");
    target.address = QStringLiteral("127.0.0.1");
    target.port = kUdpTargetPort;
    CDataTargetVL* targetEntry = frame.AddUDPTarget(target);
    CDataTargetBase* rig = targetEntry->Target();
    rig->m_rcPanel = RECT{4, 80, 314, 120};
    rig->SetShowActivity(false);
    CUDPTargetCommand* gearDown = rig->AddCommand(1, QStringLiteral("Gear Down"), QStringLiteral("GEAR,1"));
    CUDPTargetCommand* gearUp = rig->AddCommand(2, QStringLiteral("Gear Up"), QStringLiteral("GEAR,0"));

    CComponentFactory factory(frame, system, nullptr);
    factory.m_log = [](const QString&) {};
    const auto add = [&](const char* name, int x, int y) { return factory.AddComponent(x, y, Entry(system, name)); };

    // tab 1: the flight panel
    tabs.m_nCurrentTabId = flight->id;
    auto* speed = static_cast<CUDPGauge*>(add("Bordered Gauge", 400, 140));
    Bind(speed, item, sourceId, AIRSPEED, QStringLiteral("Airspeed"));
    // the dials show their needles only (the values are in the stack beside them)
    speed->m_bShowValue = false;
    // the dials take scale presets whose numbers fit their values
    speed->ApplyScalePreset(system.m_scalePresets[kAirspeedScalePreset]);
    auto* engine = static_cast<CUDPGauge*>(add("Simple Gauge", 545, 140));
    Bind(engine, item, sourceId, ENGINE, QStringLiteral("Engine Temp"));
    engine->m_bShowValue = false;
    engine->ApplyScalePreset(system.m_scalePresets[kEngineScalePreset]);
    auto* oil = static_cast<CUDPGauge*>(add("Vertical Chart", 650, 140));
    Bind(oil, item, sourceId, OIL, QStringLiteral("Oil Temp"));
    Scale(oil, 0.0, 120.0);
    // the bar and the stack keep clear of the oil bar's scale numbers
    auto* ground = static_cast<CUDPGauge*>(add("Horizontal Chart", 805, 100));
    Bind(ground, item, sourceId, GROUNDSPEED, QStringLiteral("Groundspeed"));
    Scale(ground, 0.0, 300.0);
    // below the source and target panels at the top left, its title clear of them
    auto* attitude = static_cast<CUDPGauge*>(add("PitchRoll", 80, 250));
    Bind(attitude, item, sourceId, PITCH, QStringLiteral("Attitude"));
    attitude->m_nRollSensorItemId = item->id;
    attitude->m_nRollSensorExtId = item->m_nExternalId;
    attitude->m_nRollElement = ROLL;
    auto* scroll = static_cast<CUDPGauge*>(add("Data Scroll", 262, 365));
    Bind(scroll, item, sourceId, AIRSPEED, QStringLiteral("Airspeed Rows"));
    // below the bar's scale numbers, clear of them
    auto* stack = static_cast<CUDPGauge*>(add("Stacked Values", 805, 185));
    Bind(stack, item, sourceId, AIRSPEED, QStringLiteral("Flight Values"));
    stack->m_pSensorItem = item;   // the rows take their elements' names
    // row j shows element j, so the rows are the template's elements in order
    for (int e = TIME; e <= GEAR; ++e)
        stack->AddStackItem(e);

    auto* chart = static_cast<CChart*>(add("Line Chart", 505, 340));
    chart->m_strTitle = QStringLiteral("Airspeed and Pitch");
    chart->SetRange(-50, 300, 50, 5);
    for (int e : {AIRSPEED, PITCH}) {
        ChartTraceSpec spec;
        spec.sourceId = sourceId;
        spec.sensorId = item->id;
        spec.externalId = 0;
        spec.element = e;
        spec.name = sensor.idText;
        spec.capacity = 2000;
        spec.colour = e == AIRSPEED ? 0xC04000 : 0x0080C0;
        ChartTrace* trace = chart->AddTrace(spec);
        trace->m_strLegend = kElements[e];
        trace->m_bInLegend = false;
    }
    chart->Rescale();
    chart->Render();

    // tab 2: graphics, the command buttons and switch of the rig, the data log
    tabs.m_nCurrentTabId = commands->id;
    // the panel holds both buttons with the link marks beside them
    auto* frameBox = static_cast<CGraphic*>(add("Rectangle", 590, 150));
    frameBox->m_strName = QStringLiteral("Gear panel");
    frameBox->SetBounds(RECT{420, 80, 760, 220});
    auto* label = static_cast<CGraphic*>(add("Text", 590, 60));
    label->m_strText = QStringLiteral("Landing Gear");
    const auto button = [&](const char* name, int x, int y, CUDPTargetCommand* command) {
        auto* window = static_cast<COutputWindow*>(add(name, x, y));
        window->m_nTargetId = rig->id;
        window->m_nCommandId = command->id;
        window->m_nSendMode = 1;   // a press sends the bound command
        window->m_strName = command->m_strName;
        // no binding labels beside the buttons: they ran under the neighbouring button
        window->m_bShowCompanionId = false;
        window->m_bShowCompanionName = false;
        window->m_bShowExtCommandId = false;
        window->m_bShowIntCommandId = false;
        window->m_bShowValueIndex = false;
        window->m_bShowCommand = false;
        return window;
    };
    // each button's link mark stands beside its right edge: the next button keeps clear of it
    button("Command Button", 500, 150, gearDown);
    button("Command Button", 660, 150, gearUp);
    auto* log = static_cast<CUDPGauge*>(add("Data Log", 590, 300));
    Bind(log, item, sourceId, AIRSPEED, QStringLiteral("Airspeed Log"));
    tabs.m_nCurrentTabId = flight->id;

    // the recording is found beside the project, wherever the folder is
    replay->SetFile(QLatin1String(kRecording), QLatin1String(kRecording));
    const QString path = folder.filePath(QStringLiteral("example.bvxl"));
    if (!f.doc->OnSaveDocument(path)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return GivePanelsTheirPorts(folder) ? 0 : 1;
}
