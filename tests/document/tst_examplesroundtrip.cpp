// The example projects, copied with their data into a folder of their own: each
// opens without a message, and once saved by this version reopens and saves back
// byte for byte (geometry, paths and every stored field stay as they were).

#include "FileTesting.h"
#include "ProjectTesting.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestExamplesRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savedCopyReopensUnchanged_data();
    void savedCopyReopensUnchanged();
    void relativeCsvPathStaysRelative();
    void savedAsElsewhereKeepsTheRecording_data();
    void savedAsElsewhereKeepsTheRecording();
};

namespace {

// The example folder copied whole, so relative data paths still find their files.
bool CopyExamples(const QString& to)
{
    const QDir from(QStringLiteral(VISTREL_EXAMPLES_DIR));
    for (const QString& name : from.entryList(QDir::Files))
        if (!QFile::copy(from.filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

} // namespace

void TestExamplesRoundTrip::savedCopyReopensUnchanged_data()
{
    QTest::addColumn<QString>("name");
    const QStringList projects = QDir(QStringLiteral(VISTREL_EXAMPLES_DIR)).entryList({QStringLiteral("*.bvxl")});
    QVERIFY(!projects.isEmpty());
    for (const QString& name : projects)
        QTest::newRow(qPrintable(name)) << name;
}

void TestExamplesRoundTrip::savedCopyReopensUnchanged()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(CopyExamples(dir.path()));
    const QString first = dir.filePath(QStringLiteral("first.bvxl"));
    const QString second = dir.filePath(QStringLiteral("second.bvxl"));
    {
        DocFixture f;
        QVERIFY(f.doc->OnOpenDocument(dir.filePath(name)));
        QCOMPARE(f.ui.Messages().size(), 0);
        QVERIFY(f.doc->OnSaveDocument(first));
    }
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(first));
    QCOMPARE(f.ui.Messages().size(), 0);
    QVERIFY(f.doc->OnSaveDocument(second));
    const QByteArray once = FileBytes(first);
    const QByteArray twice = FileBytes(second);
    qsizetype at = 0;
    while (at < once.size() && at < twice.size() && once[at] == twice[at])
        ++at;
    QVERIFY2(once == twice, qPrintable(QStringLiteral("first difference at byte %1 of %2/%3: %4 vs %5")
                                           .arg(at)
                                           .arg(twice.size())
                                           .arg(once.size())
                                           .arg(QString::fromLatin1(twice.mid(at, 16).toHex()),
                                                QString::fromLatin1(once.mid(at, 16).toHex()))));
}

// The example names its recording relative to itself; saving used to write the full
// path it was resolved to, so a saved copy could no longer move with its data.
void TestExamplesRoundTrip::relativeCsvPathStaysRelative()
{
    QTemporaryDir dir;
    QVERIFY(CopyExamples(dir.path()));
    const QString saved = dir.filePath(QStringLiteral("copy.bvxl"));
    {
        DocFixture f;
        QVERIFY(f.doc->OnOpenDocument(dir.filePath(QStringLiteral("example.bvxl"))));
        auto* source = f.frame.m_csvSourceMgr.m_sources.FirstAs<CCSVSource>();
        QVERIFY(source);
        QCOMPARE(source->GetFilePath(), QDir::cleanPath(dir.filePath(QStringLiteral("flight-recording.csv"))));
        QVERIFY(f.doc->OnSaveDocument(saved));
    }
    QVERIFY(!FileBytes(saved).contains(QDir(dir.path()).dirName().toUtf8()));
    // moved with its data to another folder, it still finds the recording
    QTemporaryDir moved;
    for (const QString& name : {QStringLiteral("copy.bvxl"), QStringLiteral("flight-recording.csv")})
        QVERIFY(QFile::rename(dir.filePath(name), moved.filePath(name)));
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(moved.filePath(QStringLiteral("copy.bvxl"))));
    auto* source = f.frame.m_csvSourceMgr.m_sources.FirstAs<CCSVSource>();
    QCOMPARE(source->GetFilePath(), QDir::cleanPath(moved.filePath(QStringLiteral("flight-recording.csv"))));
}

void TestExamplesRoundTrip::savedAsElsewhereKeepsTheRecording_data()
{
    QTest::addColumn<QString>("saveIn");     // relative to a fresh folder; "data" holds the example
    QTest::addColumn<bool>("storedRelative");
    QTest::newRow("another folder") << "elsewhere" << false;
    QTest::newRow("the folder above the data") << "." << true;
    QTest::newRow("a sibling folder") << "data-copy" << false;
}

// "Save As" into a folder without the recording used to keep the relative name, so
// the saved project replayed nothing: it names the same file from where it lies.
void TestExamplesRoundTrip::savedAsElsewhereKeepsTheRecording()
{
    QFETCH(QString, saveIn);
    QFETCH(bool, storedRelative);
    QTemporaryDir root;
    const QDir top(root.path());
    QVERIFY(top.mkpath(QStringLiteral("data")) && top.mkpath(saveIn));
    QVERIFY(CopyExamples(top.filePath(QStringLiteral("data"))));
    const QString recording = QDir::cleanPath(top.filePath(QStringLiteral("data/flight-recording.csv")));
    const QString saved = QDir::cleanPath(top.filePath(saveIn + QStringLiteral("/copy.bvxl")));
    {
        DocFixture f;
        QVERIFY(f.doc->OnOpenDocument(top.filePath(QStringLiteral("data/example.bvxl"))));
        QVERIFY(f.doc->OnSaveDocument(saved));
        QVERIFY(f.doc->OnSaveDocument(saved));   // and again, unchanged
    }
    // names are stored as UTF-16LE
    const QString folderName = QDir(root.path()).dirName();
    const QByteArray wide(reinterpret_cast<const char*>(folderName.utf16()), folderName.size() * 2);
    QCOMPARE(FileBytes(saved).contains(wide), !storedRelative);
    DocFixture f;
    QVERIFY(f.doc->OnOpenDocument(saved));
    QCOMPARE(f.ui.Messages().size(), 0);
    auto* source = f.frame.m_csvSourceMgr.m_sources.FirstAs<CCSVSource>();
    QVERIFY(source);
    QCOMPARE(source->GetFilePath(), recording);
}

QTEST_GUILESS_MAIN(TestExamplesRoundTrip)
#include "tst_examplesroundtrip.moc"
