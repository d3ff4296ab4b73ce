// A CSV source's replay file is found beside its project wherever the project
// lives: relative paths are taken from the project's folder, and a stored path that
// no longer exists falls back to the file of the same name beside the project.

#include "links/CSVSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCsvFilePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolve_data();
    void resolve();
};

void TestCsvFilePath::resolve_data()
{
    QTest::addColumn<QString>("stored");      // "@" stands for the project's folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fileBeside");     // "data.csv" exists beside the project
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("changed");
    QTest::newRow("relative") << "data.csv" << "data.csv" << true << "@/data.csv" << true;
    QTest::newRow("relative in a sub-folder") << "sub/../data.csv" << "data.csv" << true << "@/data.csv" << true;
    QTest::newRow("relative, file missing") << "data.csv" << "data.csv" << false << "@/data.csv" << true;
    QTest::newRow("absolute, existing") << "@/data.csv" << "data.csv" << true << "@/data.csv" << false;
    QTest::newRow("absolute elsewhere, copy beside")
        << "/nonexistent-vistrel/data.csv" << "data.csv" << true << "@/data.csv" << true;
    QTest::newRow("absolute elsewhere, nothing beside")
        << "/nonexistent-vistrel/data.csv" << "data.csv" << false << "/nonexistent-vistrel/data.csv" << false;
    QTest::newRow("no file") << "" << "" << true << "" << false;
}

void TestCsvFilePath::resolve()
{
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(bool, fileBeside);
    QFETCH(QString, expected);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (fileBeside) {
        QFile file(dir.filePath(QStringLiteral("data.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CCSVSource source;
    source.SetFile(stored.replace(QLatin1Char('@'), dir.path()), name);
    QCOMPARE(source.ResolveFileAgainst(dir.path()), changed);
    QCOMPARE(source.GetFilePath(), expected.replace(QLatin1Char('@'), dir.path()));
    QCOMPARE(source.GetFileName(), name);
}

QTEST_MAIN(TestCsvFilePath)
#include "tst_csvfilepath.moc"
