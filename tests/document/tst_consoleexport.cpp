// The stand-alone console export: the console screen file's bytes and its records
// read back field by field, "init.dat" rows, pictures kept inside the console folder
// whatever a project names, and the build's outcome when parts of it fail.

#include "ByteBuilder.h"
#include "ComponentTesting.h"
#include "ProjectTesting.h"
#include "display/GraphicButton.h"
#include "display/GraphicMgr.h"
#include "document/ConsoleExport.h"
#include "links/DataSourceMgr.h"
#include "model/CustomGaugeFolder.h"
#include "model/DisplayTabMgr.h"
#include "model/RecordLists.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace componenttest;

namespace {

ConsoleOptions Options(bool attribution, bool grid, bool tabs)
{
    ConsoleOptions o{};
    o[CONSOLE_SHOW_ATTRIBUTION] = attribution;
    o[CONSOLE_SHOW_GRID] = grid;
    o[CONSOLE_SHOW_TABS] = tabs;
    return o;
}

QByteArray ConsoleExportReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString WritePicture(const QString& path)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(path, "PNG");
    return path;
}

// The archive form of a string: Unicode marker, one-byte length, UTF-16LE.
QByteArray StringBytes(const QString& s)
{
    QByteArray b("\xFF\xFE\xFF", 3);
    b.append(char(s.size()));
    for (QChar c : s)
        b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return b;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestConsoleExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void headBytes();
    void fileNameDoesNotChangeContent();
    void recordsReadBackFieldByField_data();
    void recordsReadBackFieldByField();
    void initRows_data();
    void initRows();
    void initFileBytes();
    void hostileProjectStaysInsideFolder();
    void onlyPicturesAreCopied();
    void buildWithoutRuntimeWarnsAndLogsNoSuccess();
    void buildWithRuntimeLogsSuccess();
    void picturesNeverReplaceConsoleFiles();
    void unwritableConsoleFolderIsReported();
    void pictureNotWrittenIsReported();
    void existingFolderAsksBeforeOverwriting();

private:
    CNode* Drop(const char* entry);
    CSystem& System() { return m_f->doc->System(); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DocFixture> m_f;
};

void TestConsoleExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    vx::SetCustomGaugesFolder(m_dir->filePath("gauges"));
    m_f = std::make_unique<DocFixture>();
    m_f->doc->OnNewDocument();
    System().BuildComponentCatalogue();
}

void TestConsoleExport::cleanup()
{
    m_f.reset();
    vx::SetCustomGaugesFolder(QString());
    m_dir.reset();
}

CNode* TestConsoleExport::Drop(const char* entry)
{
    CComponentFactory factory(m_f->frame, System(), nullptr);
    return factory.AddComponent(100, 100, *Entry(System(), QString::fromLatin1(entry)));
}

void TestConsoleExport::headBytes()
{
    const QString path = m_dir->filePath("Demo.vlcf");
    QVERIFY(m_f->doc->ExportConsoleFile(path, "Demo.vlcf", Options(true, true, true), "By Ann"));
    QByteArray head = StringBytes("12345123451234512345") + StringBytes("By Ann");
    for (int i = 0; i < 4; ++i)
        head.append("\x02\x00\x00\x00", 4);
    // 13 flags: only bytes 2, 4 and 10 can be set
    head.append(QByteArray::fromHex("00000100010000000000010000"));
    QCOMPARE(ConsoleExportReadAll(path).left(head.size()).toHex(), head.toHex());

    QVERIFY(m_f->doc->ExportConsoleFile(path, "Demo.vlcf", Options(false, true, false), QString()));
    const QByteArray cleared = ConsoleExportReadAll(path);
    const int flags = StringBytes("12345123451234512345").size() + StringBytes(QString()).size() + 16;
    QCOMPARE(cleared.mid(flags, 13).toHex(), QByteArray("00000000010000000000000000"));
}

void TestConsoleExport::fileNameDoesNotChangeContent()
{
    Drop("Text Value");
    QVERIFY(m_f->doc->ExportConsoleFile(m_dir->filePath("a.vlcf"), "a.vlcf", Options(1, 0, 1), "x"));
    QVERIFY(m_f->doc->ExportConsoleFile(m_dir->filePath("b.vlcf"), "other name.vlcf", Options(1, 0, 1), "x"));
    QCOMPARE(ConsoleExportReadAll(m_dir->filePath("a.vlcf")), ConsoleExportReadAll(m_dir->filePath("b.vlcf")));
}

void TestConsoleExport::recordsReadBackFieldByField_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("tabGraphic");
    QTest::newRow("empty") << QStringList() << false;
    for (const FamilyRow& row : kFamilies)
        QTest::newRow(row.entry) << QStringList{QString::fromLatin1(row.entry)} << false;
    QStringList every;
    for (const FamilyRow& row : kFamilies)
        every << QString::fromLatin1(row.entry);
    QTest::newRow("every family and a tab graphic") << every << true;
}

void TestConsoleExport::recordsReadBackFieldByField()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, tabGraphic);
    for (const QString& entry : entries)
        QVERIFY(Drop(entry.toLatin1().constData()));
    CDisplayTabMgr& tabs = m_f->frame.m_displayTabMgr;
    if (tabGraphic) {
        auto* g = new CGraphic;
        g->id = 4242;
        g->m_nKind = GRAPHIC_RECTANGLE;
        tabs.m_tabGraphics.AddTail(g);
    }
    System().m_strName = "Bench";
    System().m_nRefreshPeriod = 45;
    const QString path = m_dir->filePath("c.vlcf");
    QVERIFY(m_f->doc->ExportConsoleFile(path, "c.vlcf", Options(1, 1, 0), "note"));

    CArchive ar(ConsoleExportReadAll(path));
    ar.SetUnicodeStringsOnly(true);
    QCOMPARE(ar.ReadString(), QStringLiteral("12345123451234512345"));
    QCOMPARE(ar.ReadString(), QStringLiteral("note"));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(ar.ReadInt(), 2);
    for (int i = 0; i < 13; ++i)
        QCOMPARE(ar.ReadBool(), i == CONSOLE_SHOW_ATTRIBUTION || i == CONSOLE_SHOW_GRID);
    // the source, target and tab managers' records, read by managers of another frame
    DocFixture other;
    other.frame.m_udpManager.m_pSystem = &other.doc->System();
    other.frame.m_csvSourceMgr.m_pSystem = &other.doc->System();
    other.frame.m_udpManager.Serialize(ar);
    other.frame.m_serialPortMgr.Serialize(ar);
    other.frame.m_csvSourceMgr.Serialize(ar);
    other.frame.m_comTargetsMgr.Serialize(ar);
    other.frame.m_displayTabMgr.Serialize(ar);
    QCOMPARE(other.frame.m_displayTabMgr.m_tabs.GetCount(), tabs.m_tabs.GetCount());
    QCOMPARE(ar.ReadString(), QStringLiteral("Bench"));
    QCOMPARE(ar.ReadInt(), System().GetVersion());
    QCOMPARE(ar.ReadInt(), 45);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(ar.ReadInt(), 0);
        QCOMPARE(ar.ReadBool(), false);
        QCOMPARE(ar.ReadInt(), 0);
        QCOMPARE(ar.ReadString(), QString());
    }
    const qint32 graphics = ar.ReadInt(), inputs = ar.ReadInt(), charts = ar.ReadInt(), outputs = ar.ReadInt(),
                 tabGraphics = ar.ReadInt();
    QCOMPARE(graphics, System().m_graphicMgr.GetCount());
    QCOMPARE(inputs, System().m_listInputWindows.GetCount());
    QCOMPARE(charts, System().m_listCharts.GetCount());
    QCOMPARE(outputs, System().m_listOutputWindows.GetCount());
    QCOMPARE(tabGraphics, tabs.m_tabGraphics.GetCount());

    CNodeList readInputs, readOutputs, readCharts, readTabGraphics;
    vx::ReadRecords<CUDPGauge>(ar, inputs, readInputs);
    vx::ReadRecords<COutputWindow>(ar, outputs, readOutputs);
    CGraphicMgr readGraphics;
    readGraphics.Serialize(ar);   // its own count, then the graphics
    vx::ReadRecords<CChart>(ar, charts, readCharts);
    vx::ReadRecords<CGraphic>(ar, tabGraphics, readTabGraphics);
    QCOMPARE(ar.BytesLeft(), 0);
    // each record in project order, equal to the project's own record
    const auto sameIds = [](const CNodeList& a, const CNodeList& b) {
        QList<qint32> x, y;
        for (CNode* n : a.Items<CNode>())
            x << n->id;
        for (CNode* n : b.Items<CNode>())
            y << n->id;
        return x == y;
    };
    QVERIFY(sameIds(readInputs, System().m_listInputWindows));
    QVERIFY(sameIds(readOutputs, System().m_listOutputWindows));
    QVERIFY(sameIds(readCharts, System().m_listCharts));
    QVERIFY(sameIds(readGraphics.m_graphics, System().m_graphicMgr.m_graphics));
    QVERIFY(sameIds(readTabGraphics, tabs.m_tabGraphics));
    readInputs.DeleteAll();
    readOutputs.DeleteAll();
    readCharts.DeleteAll();
    readTabGraphics.DeleteAll();
    other.doc->OnCloseDocument();
}

void TestConsoleExport::initRows_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain") << "10.0.0.5"
                           << QStringList{"Demo.vlcf,v2100", "SOURCE,UDP,12,10.0.0.5,5005", "SOURCE,COM,7,3,115200",
                                          "SOURCE"};
    // a comma or quote in a field is quoted, the quote doubled
    QTest::newRow("quoted") << "a,\"b"
                            << QStringList{"Demo.vlcf,v2100", "SOURCE,UDP,12,\"a,\"\"b\",5005", "SOURCE,COM,7,3,115200",
                                           "SOURCE"};
}

void TestConsoleExport::initRows()
{
    QFETCH(QString, address);
    QFETCH(QStringList, expected);
    auto* udp = new CUDPSource;
    udp->id = 12;
    udp->m_strIPAddress = address;
    udp->m_nPort = 5005;
    m_f->frame.m_udpManager.m_sources.AddTail(udp);
    auto* port = new CSerialPort;
    port->id = 7;
    port->m_nPortNumber = 3;
    port->m_nBaudRate = 115200;
    m_f->frame.m_serialPortMgr.AddPort(port);
    auto* csv = new CCSVSource;
    csv->id = 9;
    m_f->frame.m_csvSourceMgr.m_sources.AddTail(csv);
    CDataSourceMgr& registry = m_f->frame.m_dataSourceMgr;
    registry.AddSource(12, SOURCE_UDP, udp);
    registry.AddSource(7, SOURCE_SERIAL, port);
    registry.AddSource(9, SOURCE_CSV, csv);

    QVERIFY(vx::WriteConsoleInitFile(registry, m_dir->path(), "Demo.vlcf"));
    QCOMPARE(ConsoleExportReadAll(m_dir->filePath("init.dat")), (expected.join("\r\n") + "\r\n").toLatin1());
}

void TestConsoleExport::initFileBytes()
{
    // a project without data sources: the first row only
    QVERIFY(vx::WriteConsoleInitFile(m_f->frame.m_dataSourceMgr, m_dir->path(), "My, Demo.vlcf"));
    QCOMPARE(ConsoleExportReadAll(m_dir->filePath("init.dat")), QByteArray("\"My, Demo.vlcf\",v2100\r\n"));
}

void TestConsoleExport::hostileProjectStaysInsideFolder()
{
    QTemporaryDir pictures;
    const QString picture = WritePicture(pictures.filePath("logo.png"));
    const QString outside = m_dir->filePath("outside");
    QDir().mkpath(outside + "/console");
    const QString console = outside + "/console/";
    const QString absolute = m_dir->filePath("absolute-target");

    const struct
    {
        const char* name;
        QString expected;
    } names[] = {{"../../escaped", "escaped.png"}, {nullptr, "absolute-target.png"}, {"..\\..\\win", "win.png"}};
    for (const auto& n : names) {
        auto* g = new CGraphic;
        g->m_nKind = GRAPHIC_IMAGE;
        g->m_strImagePath = picture;
        g->m_strImageName = n.name ? QString::fromLatin1(n.name) : absolute;
        g->m_strImageExt = "png";
        System().m_graphicMgr.m_graphics.AddTail(g);
    }
    COutputWindow* button = System().AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_IMAGEBUTTON, 0, "b");
    button->m_pImageButton = new CGraphicButton;
    button->m_pImageButton->LoadNormalImage(picture, "/tmp/../" + m_dir->filePath("button"), "png");

    const int copied = vx::ExportConsoleImages(System(), m_f->frame.m_displayTabMgr, console);
    QCOMPARE(copied, 4);
    QCOMPARE(FilesIn(console), (QStringList{"absolute-target.png", "button.png", "escaped.png", "win.png"}));
    QCOMPARE(FilesIn(outside), QStringList{"console"});
    QVERIFY(!QFile::exists(absolute + ".png"));
    QVERIFY(!QFile::exists(m_dir->filePath("button.png")));
    QVERIFY(!QFile::exists(m_dir->filePath("escaped.png")));
}

void TestConsoleExport::onlyPicturesAreCopied()
{
    const QString secret = m_dir->filePath("id_key");
    QVERIFY(projecttest::WriteFile(secret, "-----BEGIN PRIVATE KEY-----\n"));
    auto* g = new CGraphic;
    g->m_nKind = GRAPHIC_IMAGE;
    g->m_strImagePath = secret;
    g->m_strImageName = "key";
    g->m_strImageExt = "png";
    m_f->frame.m_displayTabMgr.m_tabGraphics.AddTail(g);
    const QString console = m_dir->filePath("console");
    QDir().mkpath(console);
    QCOMPARE(vx::ExportConsoleImages(System(), m_f->frame.m_displayTabMgr, console), 0);
    QVERIFY(FilesIn(console).isEmpty());
}

void TestConsoleExport::buildWithoutRuntimeWarnsAndLogsNoSuccess()
{
    const QString console = vx::MakeConsoleFolder(m_dir->path(), "Demo");
    QCOMPARE(console, m_dir->path() + "/Demo/");
    const QString program = m_dir->filePath("program");
    QDir().mkpath(program);
    QList<int> steps;
    const vx::ConsoleBuildResult r = vx::BuildConsole(*m_f->doc, console, "Demo", Options(0, 0, 0), QString(), program,
                                                      [&steps](int p) { steps << p; });
    QVERIFY(r.screenWritten);
    QVERIFY(r.initWritten);
    QVERIFY(!r.runtimeCopied);
    QVERIFY(!r.Succeeded());
    QCOMPARE(steps, (QList<int>{15, 35, 65, 95, 100}));
    QCOMPARE(FilesIn(console), (QStringList{"Demo.vlcf", "init.dat"}));
    QCOMPARE(m_f->ui.Messages().size(), 1);
    QVERIFY(m_f->ui.Messages().first().text.contains("(scrivane) cannot be found in the application directory."));
    const QStringList lines = m_f->ui.Lines(vx::OUTPUT_DESIGN);
    QVERIFY(!lines.join('\n').contains("Successfully exported"));
    QVERIFY(lines.join('\n').contains("the folder holds no runtime program (scrivane)."));
}

void TestConsoleExport::buildWithRuntimeLogsSuccess()
{
    const QString program = m_dir->filePath("program");
    QDir().mkpath(program);
    QVERIFY(projecttest::WriteFile(program + "/scrivane", "MZ runtime"));
    const QString console = vx::MakeConsoleFolder(m_dir->path(), "Demo");
    const vx::ConsoleBuildResult r = vx::BuildConsole(*m_f->doc, console, "Demo", Options(1, 0, 0), "a", program);
    QVERIFY(r.Succeeded());
    QCOMPARE(FilesIn(console), (QStringList{"Demo.vlcf", "init.dat", "scrivane"}));
    QCOMPARE(ConsoleExportReadAll(console + "scrivane"), QByteArray("MZ runtime"));
    QCOMPARE(ConsoleExportReadAll(console + "init.dat"), QByteArray("Demo.vlcf,v2100\r\n"));
    QVERIFY(m_f->ui.HasLine(vx::OUTPUT_DESIGN,
                            QStringLiteral("Successfully exported console screen: Demo.vlcf and saved in new folder: %1 "
                                           "with 0 copied graphic files.")
                                .arg(console)));
}

// Pictures named like the screen file, "init.dat" or the runtime program were copied
// over them and the build still reported success: they are skipped, one line each
// (the runtime program has no extension: a name ending in a folder reaches it).
void TestConsoleExport::picturesNeverReplaceConsoleFiles()
{
    QTemporaryDir pictures;
    const struct
    {
        const char* name;
        const char* extension;
    } named[] = {{"Demo", "vlcf"}, {"init", "dat"}, {"x", "/scrivane"}, {"demo", "vlcf"}};
    int index = 0;
    for (const auto& n : named) {
        auto* g = new CGraphic;
        g->m_nKind = GRAPHIC_IMAGE;
        g->m_strImageName = QString::fromLatin1(n.name);
        g->m_strImageExt = QString::fromLatin1(n.extension);
        g->m_strImagePath = WritePicture(pictures.filePath(QStringLiteral("picture%1.png").arg(index++)));
        System().m_graphicMgr.m_graphics.AddTail(g);
    }
    const QString program = m_dir->filePath("program");
    QDir().mkpath(program);
    QVERIFY(projecttest::WriteFile(program + "/scrivane", "MZ runtime"));
    const QString console = vx::MakeConsoleFolder(m_dir->path(), "Demo");
    const vx::ConsoleBuildResult r = vx::BuildConsole(*m_f->doc, console, "Demo", Options(1, 0, 0), "a", program);

    QVERIFY(r.Succeeded());
    QCOMPARE(r.pictures, 1);   // file names differ in case as the file system tells them apart
    QCOMPARE(FilesIn(console), (QStringList{"Demo.vlcf", "demo.vlcf", "init.dat", "scrivane"}));
    QVERIFY(ConsoleExportReadAll(console + "Demo.vlcf").startsWith(StringBytes("12345123451234512345")));
    QCOMPARE(ConsoleExportReadAll(console + "init.dat"), QByteArray("Demo.vlcf,v2100\r\n"));
    QCOMPARE(ConsoleExportReadAll(console + "scrivane"), QByteArray("MZ runtime"));
    QVERIFY(!QImage(console + "demo.vlcf", "PNG").isNull());
    const QStringList lines = m_f->ui.Lines(vx::OUTPUT_DESIGN);
    for (const char* kept : {"Demo.vlcf", "init.dat", "scrivane"})
        QCOMPARE(lines.filter(QStringLiteral("The picture %1 has the name of a console file").arg(kept)).size(), 1);

    // without the runtime program, its name is kept all the same
    m_f->ui.Clear();
    QVERIFY(QFile::remove(program + "/scrivane"));
    QVERIFY(QFile::remove(console + "scrivane"));
    m_f->ui.PushAnswer(vx::IDYES);
    const QString again = vx::MakeConsoleFolder(m_dir->path(), "Demo");
    QCOMPARE(again, console);
    const vx::ConsoleBuildResult without = vx::BuildConsole(*m_f->doc, again, "Demo", Options(1, 0, 0), "a", program);
    QVERIFY(!without.Succeeded());
    QVERIFY(!QFile::exists(console + "scrivane"));
}

void TestConsoleExport::unwritableConsoleFolderIsReported()
{
    // a folder below a plain file can be made by nobody
    const QString blocker = m_dir->filePath("blocker");
    QVERIFY(projecttest::WriteFile(blocker, "x"));
    const QString console = vx::MakeConsoleFolder(blocker, "Demo");
    QVERIFY(!console.isEmpty());
    const vx::ConsoleBuildResult r = vx::BuildConsole(*m_f->doc, console, "Demo", Options(0, 0, 0), QString(), m_dir->path());
    QVERIFY(!r.screenWritten);
    QVERIFY(!r.Succeeded());
    QVERIFY(r.error.startsWith("The console screen file"));
    QCOMPARE(m_f->ui.Messages().size(), 1);
    QVERIFY(!m_f->ui.Lines(vx::OUTPUT_DESIGN).join('\n').contains("Successfully exported"));
}

// A picture that could not be written (here a folder of its name is in the way, as a
// full disk stops it) was dropped without a word and the build logged its success.
void TestConsoleExport::pictureNotWrittenIsReported()
{
    QTemporaryDir pictures;
    for (const char* name : {"logo", "photo"}) {
        auto* g = new CGraphic;
        g->m_nKind = GRAPHIC_IMAGE;
        g->m_strImageName = QString::fromLatin1(name);
        g->m_strImageExt = "png";
        g->m_strImagePath = WritePicture(pictures.filePath(QStringLiteral("%1.png").arg(name)));
        System().m_graphicMgr.m_graphics.AddTail(g);
    }
    const QString program = m_dir->filePath("program");
    QDir().mkpath(program);
    QVERIFY(projecttest::WriteFile(program + "/scrivane", "MZ runtime"));
    const QString console = vx::MakeConsoleFolder(m_dir->path(), "Demo");
    QVERIFY(QDir().mkpath(console + "logo.png/inside"));

    const vx::ConsoleBuildResult r = vx::BuildConsole(*m_f->doc, console, "Demo", Options(1, 0, 0), "a", program);
    QVERIFY(!r.Succeeded());
    QCOMPARE(r.pictures, 1);
    QCOMPARE(r.picturesNotWritten, QStringList{"logo.png"});
    QVERIFY(r.error.contains("logo.png"));
    QVERIFY(!QImage(console + "photo.png", "PNG").isNull());
    QCOMPARE(m_f->ui.Messages().size(), 1);
    QVERIFY(m_f->ui.Messages().first().text.contains("logo.png"));
    const QString log = m_f->ui.Lines(vx::OUTPUT_DESIGN).join('\n');
    QVERIFY(!log.contains("Successfully exported"));
    QVERIFY(log.contains(QStringLiteral("The picture logo.png could not be written to the folder %1.").arg(console)));
    QVERIFY(log.contains("with 1 copied graphic files, but These pictures could not be written to the console folder: "
                         "logo.png"));
}

void TestConsoleExport::existingFolderAsksBeforeOverwriting()
{
    // an empty folder (made in the folder chooser) has nothing to overwrite
    QDir().mkpath(m_dir->filePath("Demo"));
    QCOMPARE(vx::MakeConsoleFolder(m_dir->path(), "Demo"), m_dir->path() + "/Demo/");
    QVERIFY(m_f->ui.Messages().isEmpty());
    QVERIFY(projecttest::WriteFile(m_dir->filePath("Demo/init.dat"), "x"));
    QVERIFY(vx::MakeConsoleFolder(m_dir->path(), "Demo").isEmpty());   // the quiet answer is Cancel
    m_f->ui.PushAnswer(vx::IDNO);
    QVERIFY(vx::MakeConsoleFolder(m_dir->path(), "Demo").isEmpty());
    m_f->ui.PushAnswer(vx::IDYES);
    QCOMPARE(vx::MakeConsoleFolder(m_dir->path(), "Demo"), m_dir->path() + "/Demo/");
    QVERIFY(m_f->ui.Messages().last().text.startsWith("There is already a runtime console directory"));
    QVERIFY(vx::MakeConsoleFolder(m_dir->path(), "..").isEmpty());
}

QTEST_MAIN(TestConsoleExport)
#include "tst_consoleexport.moc"
