#include "app/AboutDlg.h"
#include "app/bvxlinkApp.h"
#include "workspace/MainFrame.h"
#include "workspace/SplashScreen.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

class TestApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aboutBoxShowsFourPartVersion();
    void leftoverOldProgramFileIsDeleted();
    void recentFilesKeepFourNewestFirst();
    void startUpWritesSplashLinesAndShowsTheWindow();
};

void TestApp::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);   // keep the user's settings out of it
    QCoreApplication::setOrganizationName("Varnhold Systems");
    QCoreApplication::setApplicationName("Varnhold Vistrel");
    QSettings().clear();
}

void TestApp::aboutBoxShowsFourPartVersion()
{
    CAboutDlg dlg;
    QCOMPARE(dlg.windowTitle(), QString("About Varnhold Vistrel"));
    QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(dlg.VersionText()).hasMatch());
    QCOMPARE(dlg.VersionText(), CbvxlinkApp::ProductVersion());
}

void TestApp::leftoverOldProgramFileIsDeleted()
{
    const QString old = CbvxlinkApp::OldProgramPath();
    QVERIFY(old.endsWith(".old"));
    QFile f(old);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(CbvxlinkApp::DeleteOldProgramFile());
    QVERIFY(!QFile::exists(old));
    QVERIFY(!CbvxlinkApp::DeleteOldProgramFile());   // absent: no error
}

void TestApp::recentFilesKeepFourNewestFirst()
{
    CbvxlinkApp app;
    for (const char* f : {"/p/a.bvxl", "/p/b.bvxl", "/p/c.bvxl", "/p/d.bvxl", "/p/e.bvxl", "/p/c.bvxl"})
        app.AddToRecentFileList(QString::fromLatin1(f));
    QCOMPARE(app.RecentFiles(), QStringList({"/p/c.bvxl", "/p/e.bvxl", "/p/d.bvxl", "/p/b.bvxl"}));
}

void TestApp::startUpWritesSplashLinesAndShowsTheWindow()
{
    CbvxlinkApp app;
    QVERIFY(app.InitInstance({}));
    QVERIFY(app.MainFrame());
    QVERIFY(app.MainFrame()->isVisible());
    QVERIFY(app.MainFrame()->windowTitle().contains("Varnhold Vistrel"));
    QCOMPARE(QCoreApplication::applicationName(), QString("Varnhold Vistrel"));
    QCOMPARE(QCoreApplication::organizationName(), QString("Varnhold Systems"));
    const QStringList lines = app.SplashHistory();
    QVERIFY(lines.size() >= 4);
    QCOMPARE(lines.first(), QString("Constructing ribbon bar elements..."));
    QCOMPARE(lines.mid(lines.size() - 3),
             QStringList({"Starting initialization...", "Showing main application window...", "Done loading application..."}));
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
