// Custom gauge files: the head's bytes, a component of every family read back
// equal with a fresh id, damaged and foreign files refused with a reason, and the
// 32 x 32 icon drawn beside each file.

#include "FileTesting.h"
#include "ComponentTesting.h"
#include "ModelTesting.h"
#include "ProjectTesting.h"
#include "model/CustomGaugeFolder.h"

#include <QFile>
#include <QImage>

#include <sys/stat.h>
#include <QTemporaryDir>
#include <QtTest>

using namespace componenttest;

class TestCustomGaugeFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void headBytes();
    void everyFamilyReadsBackEqual_data();
    void everyFamilyReadsBackEqual();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void failedWriteKeepsTheEarlierFile();
    void fifoInTheFolderIsNotRead();
    void iconKeepsTheAspectRatio();
    void galleryNames_data();
    void galleryNames();
    void placedFromTheGalleryMarksTheProjectChanged_data();
    void placedFromTheGalleryMarksTheProjectChanged();

private:
    CNode* Drop(const char* entry);
    QString PathOf(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    CSystem& System() { return m_f->doc->System(); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DocFixture> m_f;
};

void TestCustomGaugeFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    vx::SetCustomGaugesFolder(m_dir->path());
    m_f = std::make_unique<DocFixture>();
    m_f->doc->OnNewDocument();
    System().BuildComponentCatalogue();
}

void TestCustomGaugeFiles::cleanup()
{
    m_f.reset();
    vx::SetCustomGaugesFolder(QString());
    m_dir.reset();
}

CNode* TestCustomGaugeFiles::Drop(const char* entry)
{
    CComponentFactory factory(m_f->frame, System(), nullptr);
    return factory.AddComponent(200, 120, *Entry(System(), QString::fromLatin1(entry)));
}

void TestCustomGaugeFiles::headBytes()
{
    QVERIFY(System().WriteCustomGaugeFile(nullptr, 1, PathOf("head.vlcg"), QStringLiteral("d")));
    QFile file(PathOf("head.vlcg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 210, the empty text (wide marker, length 0), 100, "d", "Extra string!", category 1
    QCOMPARE(bytes.left(12), QByteArray::fromHex("d2000000" "fffeff00" "64000000"));
    QCOMPARE(bytes.right(4), QByteArray::fromHex("01000000"));
    QCOMPARE(System().ReadCustomGaugeFile(PathOf("head.vlcg")), nullptr);
}

void TestCustomGaugeFiles::everyFamilyReadsBackEqual_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("category");
    for (const FamilyRow& row : kFamilies)
        QTest::newRow(row.entry) << QString::fromLatin1(row.entry) << int(row.category);
}

void TestCustomGaugeFiles::everyFamilyReadsBackEqual()
{
    QFETCH(QString, entry);
    QFETCH(int, category);
    CNode* original = Drop(entry.toLatin1().constData());
    QVERIFY(System().WriteCustomGaugeFile(original, category, PathOf("one.vlcg"), QStringLiteral("saved")));
    qint32 read = 0;
    CNode* loaded = System().ReadCustomGaugeFile(PathOf("one.vlcg"), &read);
    QVERIFY(loaded);
    QCOMPARE(read, category);
    CNodeList& list = vx::FamilyList(System(), category);
    QCOMPARE(list.Last(), loaded);
    QCOMPARE(list.GetCount(), 2);
    QVERIFY(loaded->id != original->id);
    const QByteArray difference =
        Difference(RecordAsOriginal(loaded, category, original, 0, 0), ReopenedRecord(original, category));
    QVERIFY2(difference.isEmpty(), difference.constData());
}

void TestCustomGaugeFiles::badFilesAreRefused_data()
{
    QTest::addColumn<int>("keep");   // bytes of the good file kept; -1 all; -2 missing file
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("missing") << -2 << QByteArray();
    QTest::newRow("empty") << 0 << QByteArray();
    QTest::newRow("cut in the head") << 10 << QByteArray();
    QTest::newRow("cut in the record") << 120 << QByteArray();
    QTest::newRow("foreign bytes") << 0 << QByteArrayLiteral("PK\x03\x04 a zip, not a gauge");
    // what a count one too small leaves unread (a monitor's tests, a timeline's bookmarks
    // or traces): refused as a project would refuse it, not placed changed
    QTest::newRow("bytes after the record") << -1 << QByteArray(4, '\0');
    QTest::newRow("another category") << 0 << QByteArray::fromHex("d2000000" "fffeff00" "64000000" "fffeff00" "fffeff00" "2a000000");
}

void TestCustomGaugeFiles::badFilesAreRefused()
{
    QFETCH(int, keep);
    QFETCH(QByteArray, tail);
    CNode* window = Drop("Text Value");
    QVERIFY(System().WriteCustomGaugeFile(window, COMPONENT_INPUT_WINDOW, PathOf("bad.vlcg"), QString()));
    QFile file(PathOf("bad.vlcg"));
    if (keep == -2) {
        QVERIFY(file.remove());
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll().left(keep) + tail;
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
    }
    QString error;
    QCOMPARE(System().ReadCustomGaugeFile(PathOf("bad.vlcg"), nullptr, &error), nullptr);
    QVERIFY(!error.isEmpty());
    QCOMPARE(System().m_listInputWindows.GetCount(), 1);
}

// A FIFO named like a gauge file (or its icon) in the folder blocked start-up for
// ever: only regular files are read.
void TestCustomGaugeFiles::fifoInTheFolderIsNotRead()
{
    CNode* window = Drop("Text Value");
    QVERIFY(System().WriteCustomGaugeFile(window, COMPONENT_INPUT_WINDOW, PathOf("real.vlcg"), QString()));
    QFile::remove(PathOf("real.bmp"));
    QCOMPARE(mkfifo(QFile::encodeName(PathOf("pipe.vlcg")).constData(), 0600), 0);
    QCOMPARE(mkfifo(QFile::encodeName(PathOf("real.bmp")).constData(), 0600), 0);
    System().BuildComponentCatalogue();
    QStringList custom;
    for (const COutputTemplate* entry : System().m_listOutputTemplates.Items<COutputTemplate>())
        if (!entry->m_strSourceFile.isEmpty()) {
            custom << entry->m_strName;
            QCOMPARE(entry->m_strIconFile, QString());
        }
    QCOMPARE(custom, QStringList{QStringLiteral("real")});
    QString error;
    QCOMPARE(System().ReadCustomGaugeFile(PathOf("pipe.vlcg"), nullptr, &error), nullptr);
    QVERIFY(!error.isEmpty());
}

void TestCustomGaugeFiles::failedWriteKeepsTheEarlierFile()
{
    CNode* window = Drop("Text Value");
    QVERIFY(System().WriteCustomGaugeFile(window, COMPONENT_INPUT_WINDOW, PathOf("keep.vlcg"), QString()));
    QFile file(PathOf("keep.vlcg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // a chart that cannot be written whole (the disk fills up) leaves the file as it was
    auto* chart = static_cast<CChart*>(Drop("Line Chart"));
    {
        const FileSizeLimit full(64);
        QVERIFY(!System().WriteCustomGaugeFile(chart, COMPONENT_CHART, PathOf("keep.vlcg"), QString()));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestCustomGaugeFiles::iconKeepsTheAspectRatio()
{
    // a chart draws once bound to a view; the drawing only asks whether it has one
    auto* chart = static_cast<CChart*>(Drop("Line Chart"));
    chart->Create(Fake<CbvxlinkView>(0), &System(), RECT{0, 0, 200, 100});
    QVERIFY(System().RenderCustomGaugeIcon(chart, COMPONENT_CHART, PathOf("Wide.vlcg"), QStringLiteral("Wide"), nullptr));
    QImage icon(PathOf("Wide.bmp"));
    QCOMPARE(icon.size(), QSize(32, 32));
    // 200 x 100 fills the top 32 x 16; below stays white
    int drawn = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool white = icon.pixel(x, y) == qRgb(255, 255, 255);
            if (y >= 16)
                QVERIFY2(white, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            else if (!white)
                ++drawn;
        }
    QVERIFY(drawn > 32);

    CNode* graphic = Drop("Rectangle");
    QVERIFY(System().RenderCustomGaugeIcon(graphic, COMPONENT_GRAPHIC, PathOf("Box.vlcg"), QStringLiteral("Box"), nullptr));
    QImage plain(PathOf("Box.bmp"));
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 32; x += 5)
            QCOMPARE(plain.pixel(x, y), qRgb(255, 255, 255));
}

void TestCustomGaugeFiles::galleryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Boiler" << true;
    QTest::newRow("spaces and dots") << "Tank 2.1" << true;
    QTest::newRow("empty") << "  " << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("parent inside") << "x..y" << false;
}

void TestCustomGaugeFiles::galleryNames()
{
    QFETCH(QString, name);
    QTEST(vx::IsValidGalleryName(name), "valid");
}

void TestCustomGaugeFiles::placedFromTheGalleryMarksTheProjectChanged_data()
{
    everyFamilyReadsBackEqual_data();
}

// A chart or a graphic placed from "My Gauges and Charts" left the project
// unchanged: "Save" stayed disabled and closing asked nothing.
void TestCustomGaugeFiles::placedFromTheGalleryMarksTheProjectChanged()
{
    QFETCH(QString, entry);
    QFETCH(int, category);
    CNode* original = Drop(entry.toLatin1().constData());
    const QString path = vx::CustomGaugesFolder() + QStringLiteral("Kept.vlcg");
    QVERIFY(System().WriteCustomGaugeFile(original, category, path, QString()));
    System().BuildComponentCatalogue();
    COutputTemplate* kept = Entry(System(), QStringLiteral("Kept"));
    QVERIFY(kept && kept->IsCustom());
    m_f->hooks.Clear();
    CComponentFactory factory(m_f->frame, System(), nullptr);
    QVERIFY(factory.AddComponent(300, 200, *kept));
    QVERIFY(m_f->hooks.Count(QStringLiteral("SetDocumentModified")) > 0);
}

QTEST_MAIN(TestCustomGaugeFiles)
#include "tst_customgaugefiles.moc"
