// The update check: the reply line's fields, the outcome of each reply, and the
// dialog as a user sees it against a local web service: band, buttons, "More Info",
// the start-up check box, and an installation that succeeds, fails or is cancelled.

#include "PrivatePaths.h"
#include "LoopbackHttpServer.h"
#include "ScriptedUi.h"
#include "SigningKeys.h"
#include "WidgetTesting.h"
#include "platform/WebConnect.h"
#include "workspace/UpdateCheck.h"
#include "dialogs/workspace/UpdateReply.h"
#include "dialogs/workspace/dlgUpdateCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// Each call builds a new object, but instances with the same names share their values within the
// process, so what one temporary sets the next one reads.
QSettings Settings()
{
    return QSettings(QStringLiteral("Varnhold Systems"), QStringLiteral("Varnhold Vistrel"));
}

// The marker tells a file that can't be opened from one that is empty.
QByteArray UpdateCheckReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// 12 bytes repeated 500 times, 6000 in all.
const QByteArray kProgram = QByteArray("VERSION TWO ").repeated(500);

} // namespace

// Qt Test calls initTestCase() once, then init() and cleanup() around each test and each of its
// data rows. Every row therefore starts with its own server, folder and settings, and with an
// empty list of requests, while the scripted UI and the keys last for the whole run.
class TestUpdateCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void parseReply_data();
    void parseReply();
    void outcomes_data();
    void outcomes();
    void dialogStates_data();
    void dialogStates();
    void noServiceSaysSo();
    void moreInfoOpensOnlyPagesUnderBase_data();
    void moreInfoOpensOnlyPagesUnderBase();
    void checkBoxFollowsSetting();
    void installWithGoodSignature();
    void installWithBadSignatureSaysSo();
    void downloadOutsideBaseIsRefused_data();
    void downloadOutsideBaseIsRefused();
    void cancelLeavesProgram();
    void startupCheckSpeaksOnlyForUpdates_data();
    void startupCheckSpeaksOnlyForUpdates();
    void startupOfferWaitsForOpenDialog();

private:
    // The dialog shown and its version query answered.
    std::unique_ptr<CdlgUpdateCheck> OpenChecked(const QByteArray& reply);
    ScriptedUi m_ui;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    // init() stores the public key in the settings; the install tests sign their downloads with
    // the same pair.
    SigningKeys m_keys;
};

void TestUpdateCheck::initTestCase()
{
    // Has to come before the first init(), which clears the whole settings store.
    UsePrivatePaths();
}

void TestUpdateCheck::init()
{
    // The server comes first because its base address goes into the settings below.
    m_server = std::make_unique<LoopbackHttpServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    QSettings s = Settings();
    s.clear();
    s.setValue("WebHost", m_server->Base());
    s.setValue("WebScript", "/svc/q.php");
    // The name in a reply is appended to this base, so v2.bin is requested as /dl/v2.bin, the path
    // under which the tests publish it. InfoBase works the same way for the page behind "More
    // Info".
    s.setValue("DownloadBase", m_server->Base() + "/dl/");
    s.setValue("InfoBase", m_server->Base() + "/info/");
    s.setValue("UpdatePublicKey", m_keys.publicKey.toBase64());
    m_ui.Clear();
}

void TestUpdateCheck::cleanup()
{
    Settings().clear();
    m_server.reset();
    m_dir.reset();
}

void TestUpdateCheck::parseReply_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("downloadPath");
    QTest::addColumn<int>("install");
    QTest::addColumn<double>("size");
    QTest::addColumn<QString>("band");
    // Counting from 0, the fields checked here are the status (0), download path (3), install flag
    // (7), size (8) and band text (11). The 1, 2 and 3 in fields 4 to 6 differ, so a parser that
    // is off by one would be noticed.
    QTest::newRow("full") << "6|x|msg|v2.bin|1|2|3|1|2048|1|info.php|Band" << true << 6 << "v2.bin" << 1 << 2048.0
                          << "Band";
    // an empty piece keeps its place: the download path stays in field 3
    QTest::newRow("empty pieces keep places") << "1||msg|v2.bin||||1|||x|Band\r\n" << true << 1 << "v2.bin" << 1 << 0.0
                                              << "Band";
    // Seven fields are the fewest that make a valid reply; the fields after them fall back to 0 or
    // to empty text.
    QTest::newRow("optional fields absent") << "6|x|msg|v2.bin|0|0|0" << true << 6 << "v2.bin" << 0 << 0.0 << "";
    // One field short. The 6 in front is readable, yet the status stays 0: an invalid reply hands
    // over none of its fields.
    QTest::newRow("too few fields") << "6|x|msg|v2.bin|0|0" << false << 0 << "" << 0 << 0.0 << "";
    QTest::newRow("status not a number") << "six|x|msg|v2.bin|0|0|0" << false << 0 << "" << 0 << 0.0 << "";
    QTest::newRow("empty") << "" << false << 0 << "" << 0 << 0.0 << "";
    // A size below zero becomes 0 and the reply stays valid.
    QTest::newRow("negative size") << "6|x|m|p|0|0|0|1|-5" << true << 6 << "p" << 1 << 0.0 << "";
}

void TestUpdateCheck::parseReply()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(int, status);
    QFETCH(QString, downloadPath);
    QFETCH(int, install);
    QFETCH(double, size);
    QFETCH(QString, band);
    const UpdateReply r = ParseUpdateReply(line);
    QCOMPARE(r.valid, valid);
    QCOMPARE(r.status, status);
    QCOMPARE(r.downloadPath, downloadPath);
    QCOMPARE(r.install, install);
    QCOMPARE(r.size, size);
    QCOMPARE(r.bandText, band);
}

void TestUpdateCheck::outcomes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QColor>("colour");   // invalid: unchanged
    QTest::addColumn<bool>("install");
    QTest::addColumn<bool>("moreInfo");
    const QColor info(121, 172, 220), green(153, 255, 153);
    QTest::newRow("0 up to date") << "0|x|You are current.|p|0|0|0|0|0|0||Up to date" << "You are current." << "Up to date"
                                  << info << false << false;
    // The result is a fixed sentence, then the message, then the download path. The space before
    // v2.bin is the one that ends the message field. Field 9 is 1, which turns on "More Info".
    QTest::newRow("1 update") << "1|x|Get it: |v2.bin|0|0|0|1|0|1|n.php|New" << "There is an update available. Get it: v2.bin"
                              << "New" << green << true << true;
    QTest::newRow("6 install permitted") << "6|x|Ready.|v2.bin|0|0|0|1|0|0||Install" << "Ready." << "Install" << green
                                         << true << false;
    // A valid reply of seven fields has no install flag, so status 6 alone neither enables the
    // button nor turns the band green.
    QTest::newRow("6 field 7 absent") << "6|x|Ready.|v2.bin|0|0|0" << "Ready." << "" << info << false << false;
    // For 2 and 3 the reply's message "m" isn't shown; only its band text is used.
    QTest::newRow("2") << "2|x|m|p|0|0|0|0|0|0||Two" << "Checking for updates successful. Results below..." << "Two"
                       << QColor() << false << false;
    QTest::newRow("3") << "3|x|m|p|0|0|0|0|0|0||Three" << "Checking for updates successful. Results below..."
                       << "Three" << QColor() << false << false;
    // The band text "Four" is dropped in favour of a fixed one, and the contact passed to
    // DecideUpdateOutcome() appears in the message.
    QTest::newRow("4 unknown") << "4|x|m|p|0|0|0|0|0|0||Four"
                               << "An unknown error occurred while checking for updates (error code [7023]). Please "
                                  "contact Varnhold Systems support (help@example.com)."
                               << "Unknown Error" << QColor() << false << false;
    // Three fields don't parse, which leaves the status at 0. The outcome must therefore depend on
    // `valid` before the status, or this reply would pass for "up to date".
    QTest::newRow("malformed") << "6|x|m"
                               << "The update service sent a reply that could not be read. Please try again later."
                               << "Unknown Error" << QColor() << false << false;
}

void TestUpdateCheck::outcomes()
{
    QFETCH(QString, line);
    QFETCH(QString, result);
    QFETCH(QString, band);
    QFETCH(QColor, colour);
    QFETCH(bool, install);
    QFETCH(bool, moreInfo);
    const UpdateOutcome o = DecideUpdateOutcome(ParseUpdateReply(line), "help@example.com");
    QCOMPARE(o.resultText, result);
    QCOMPARE(o.bandText, band);
    // An outcome without a colour becomes an invalid QColor, which is how the rows write
    // "unchanged".
    QCOMPARE(o.bandColour.value_or(QColor()), colour);
    QCOMPARE(o.installEnabled, install);
    // In every row an update counts as available exactly when it can be installed.
    QCOMPARE(o.updateAvailable, install);
    QCOMPARE(o.moreInfo, moreInfo);
}

// Showing the dialog starts the query, so the reply, the paths and the spy are all set up before
// show(). The program file and download folder point into the temporary folder, so an installation
// replaces only a test file. Returns null if no answer comes within 20 seconds, which callers must
// check.
std::unique_ptr<CdlgUpdateCheck> TestUpdateCheck::OpenChecked(const QByteArray& reply)
{
    m_server->Set("/svc/q.php", reply);
    auto dialog = std::make_unique<CdlgUpdateCheck>();
    dialog->Grab().m_strProgramFile = m_dir->filePath("vistrel");
    dialog->Grab().m_strDownloadFolder = m_dir->filePath("downloads");
    QSignalSpy checked(dialog.get(), &CdlgUpdateCheck::checkFinished);
    dialog->show();
    if (!checked.wait(20000))
        return nullptr;
    return dialog;
}

void TestUpdateCheck::dialogStates_data()
{
    // Uses the same rows as outcomes(), so the dialog has to show just what the decision function
    // returns.
    outcomes_data();
}

void TestUpdateCheck::dialogStates()
{
    QFETCH(QString, line);
    QFETCH(QString, result);
    QFETCH(QString, band);
    QFETCH(QColor, colour);
    QFETCH(bool, install);
    QFETCH(bool, moreInfo);
    // The row with status 4 expects this address in its text, so it is stored before the dialog
    // opens.
    Settings().setValue("SupportContact", "help@example.com");
    // The line end is added here to show that it doesn't reach the texts on screen.
    auto dialog = OpenChecked(line.toLatin1() + "\r\n");
    QVERIFY(dialog);
    // Opening the dialog makes a single request; only the start of its query is compared, up to
    // where the version values begin.
    QCOMPARE(m_server->Targets().size(), 1);
    QVERIFY(m_server->Targets().first().startsWith("/svc/q.php?src=vlupdatecheck&ops=10&maj="));
    QCOMPARE(FindControl<QPlainTextEdit>(*dialog, "c1043")->toPlainText(), result);
    QCOMPARE(FindControl<QPlainTextEdit>(*dialog, "c1014")->toPlainText(),
             QStringLiteral("Checking for updates successful. Results below..."));
    QCOMPARE(FindControl<QPushButton>(*dialog, "c1157")->isEnabled(), install);
    QCOMPARE(FindControl<QPushButton>(*dialog, "c1158")->isVisible(), moreInfo);
    QCOMPARE(dialog->BandText(), band);
    // White is the band's colour as long as no outcome sets another.
    const QColor expected = colour.isValid() ? colour : QColor(Qt::white);
    QCOMPARE(dialog->BandColour(), expected);
    // the band is painted in its colour left of the text
    QCOMPARE(QColor(dialog->Band().pixel(3, CdlgUpdateCheck::kBandHeight / 2)), expected);
    // The second point lies near the top right corner, so the fill has to span the whole width.
    QCOMPARE(QColor(dialog->Band().pixel(dialog->Band().width() - 3, 2)), expected);
}

void TestUpdateCheck::noServiceSaysSo()
{
    // The settings still hold the address of the closed server, so the query is made and fails.
    m_server->Close();
    auto dialog = std::make_unique<CdlgUpdateCheck>();
    QSignalSpy checked(dialog.get(), &CdlgUpdateCheck::checkFinished);
    dialog->show();
    QVERIFY(checked.wait(20000));
    QVERIFY(FindControl<QPlainTextEdit>(*dialog, "c1043")->toPlainText().startsWith(
        "There was an error trying to establish a network connection to the update service."));
    // the status line and the band no longer say the check is running
    QVERIFY(FindControl<QPlainTextEdit>(*dialog, "c1014")->toPlainText().startsWith("Checking for updates failed"));
    QCOMPARE(dialog->BandText(), QStringLiteral("Update Check Failed"));
    QVERIFY(!FindControl<QPushButton>(*dialog, "c1157")->isEnabled());
    QVERIFY(!FindControl<QPushButton>(*dialog, "c1158")->isVisible());
}

void TestUpdateCheck::moreInfoOpensOnlyPagesUnderBase_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opened");
    QTest::newRow("page") << "notes/v2.php" << true;
    QTest::newRow("parent") << "../secret.php" << false;
    QTest::newRow("other host") << "https://evil.example/x" << false;
}

void TestUpdateCheck::moreInfoOpensOnlyPagesUnderBase()
{
    QFETCH(QString, path);
    QFETCH(bool, opened);
    // Field 9 is 1, so the button is shown for every path; field 10 carries the path itself.
    auto dialog = OpenChecked(("0|x|m|p|0|0|0|0|0|1|" + path + "|b").toLatin1());
    QVERIFY(dialog);
    ClickControl(*dialog, "c1158");
    // The whole list is compared: an accepted page is opened once, under /info/, and a refused one
    // opens nothing at all.
    QCOMPARE(m_ui.OpenedUrls(), opened ? QStringList{m_server->Base() + "/info/" + path} : QStringList());
}

void TestUpdateCheck::checkBoxFollowsSetting()
{
    // Stored before the dialog is built, because the box takes its state from the setting.
    Settings().setValue("General/CheckUpdates", 0);
    auto dialog = OpenChecked("0|x|m|p|0|0|0");
    QVERIFY(dialog);
    auto* box = FindControl<QCheckBox>(*dialog, "c1159");
    QVERIFY(!box->isChecked());
    box->click();
    QVERIFY(box->isChecked());
    // The click itself writes the setting; the dialog doesn't have to be closed first.
    QCOMPARE(Settings().value("General/CheckUpdates").toInt(), 1);
    box->click();
    QVERIFY(!box->isChecked());
    QCOMPARE(Settings().value("General/CheckUpdates").toInt(), 0);
    // absent means 1
    Settings().remove("General/CheckUpdates");
    // Never shown, so it sends no query: the constructor alone sets the box.
    CdlgUpdateCheck fresh;
    QVERIFY(FindControl<QCheckBox>(fresh, "c1159")->isChecked());
}

void TestUpdateCheck::installWithGoodSignature()
{
    // Leaves an empty program file for the installation to replace; the temporary QFile closes it
    // at the end of the statement.
    QVERIFY(QFile(m_dir->filePath("vistrel")).open(QIODevice::WriteOnly));
    m_server->Set("/dl/v2.bin", kProgram);
    // The signature is fetched under the download's name with .sig added.
    m_server->Set("/dl/v2.bin.sig", m_keys.Sign(kProgram));
    // Field 8 announces the true size, 6000 bytes.
    auto dialog = OpenChecked(QByteArray("6|x|Ready.|v2.bin|0|0|0|1|") + QByteArray::number(kProgram.size()) + "|0||Go");
    QVERIFY(dialog);
    QSignalSpy installed(dialog.get(), &CdlgUpdateCheck::installFinished);
    ClickControl(*dialog, "c1157");
    // Checked before any waiting: the button is off from the moment of the click, so a second
    // installation can't be started over the first.
    QVERIFY(!FindControl<QPushButton>(*dialog, "c1157")->isEnabled());
    QVERIFY(installed.wait(20000));
    // The signal's argument is the result code as an int.
    QCOMPARE(installed.first().first().toInt(), int(CWebGrab::DOWNLOAD_INSTALLED));
    QCOMPARE(UpdateCheckReadAll(m_dir->filePath("vistrel")), kProgram);
    QCOMPARE(dialog->BandText(), QStringLiteral("Update Complete! Please exit and restart Vistrel"));
    QVERIFY(FindControl<QPlainTextEdit>(*dialog, "c1014")->toPlainText().startsWith("FINISHED!"));
    // the install notice went out too; it runs beside the download and may reach the
    // server after the download ended
    QTRY_VERIFY_WITH_TIMEOUT(m_server->Targets().join('\n').contains("src=vlupdateinstall&ops=11"), 20000);
}

void TestUpdateCheck::installWithBadSignatureSaysSo()
{
    QFile program(m_dir->filePath("vistrel"));
    QVERIFY(program.open(QIODevice::WriteOnly) && program.write("OLD") == 3);
    // Closing flushes "OLD" to disk, so the comparison at the end reads what was written here.
    program.close();
    m_server->Set("/dl/v2.bin", kProgram);
    // Made with the right key but over other bytes, so what fails is the match between signature
    // and content, not the key.
    m_server->Set("/dl/v2.bin.sig", m_keys.Sign("something else"));
    auto dialog = OpenChecked("6|x|Ready.|v2.bin|0|0|0|1|0|0||Go");
    QVERIFY(dialog);
    QSignalSpy installed(dialog.get(), &CdlgUpdateCheck::installFinished);
    ClickControl(*dialog, "c1157");
    QVERIFY(installed.wait(20000));
    QCOMPARE(installed.first().first().toInt(), int(CWebGrab::DOWNLOAD_FAILED));
    QCOMPARE(UpdateCheckReadAll(m_dir->filePath("vistrel")), QByteArray("OLD"));
    QCOMPARE(dialog->BandText(), QStringLiteral("Update Not Installed"));
    const QString status = FindControl<QPlainTextEdit>(*dialog, "c1014")->toPlainText();
    // The user has to learn both the reason and that the installed program is still the old one.
    QVERIFY2(status.contains("signature check") && status.endsWith("Varnhold Vistrel is unchanged."), qPrintable(status));
}

void TestUpdateCheck::downloadOutsideBaseIsRefused_data()
{
    // the download name as the reply gives it (Latin-1 text)
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("parent") << QByteArray("../../evil");
    // %25 stands for a percent sign: decoding once gives %2e%2e/evil, and decoding again gives
    // ../evil.
    QTest::newRow("double-encoded dots") << QByteArray("%252e%252e/evil");
    QTest::newRow("path parameter after dots") << QByteArray("..;/evil");
    QTest::newRow("overlong UTF-8 dots") << QByteArray("%c0%ae%c0%ae/evil");
    QTest::newRow("full-width dots, encoded") << QByteArray("%EF%BC%8E%EF%BC%8E/evil");
    QTest::newRow("full-width dots, raw bytes") << QByteArray("\xEF\xBC\x8E\xEF\xBC\x8E/evil");
}

void TestUpdateCheck::downloadOutsideBaseIsRefused()
{
    QFETCH(QByteArray, name);
    // the server would serve it: only the name is refused
    m_server->Set("/dl/" + QString::fromLatin1(name), kProgram);
    auto dialog = OpenChecked("6|x|Ready.|" + name + "|0|0|0|1|0|0||Go");
    QVERIFY(dialog);
    QSignalSpy installed(dialog.get(), &CdlgUpdateCheck::installFinished);
    ClickControl(*dialog, "c1157");
    // There is no wait: the refusal is signalled during the click, before control returns to the
    // event loop.
    QCOMPARE(installed.size(), 1);
    QCOMPARE(installed.first().first().toInt(), int(CWebGrab::DOWNLOAD_FAILED));
    // Every name in the rows contains "evil", so its absence from the request list shows that the
    // download was never asked for.
    QVERIFY(!m_server->Targets().join('\n').contains("evil"));
    QCOMPARE(dialog->BandText(), QStringLiteral("Update Not Installed"));
}

void TestUpdateCheck::cancelLeavesProgram()
{
    QFile program(m_dir->filePath("vistrel"));
    QVERIFY(program.open(QIODevice::WriteOnly) && program.write("OLD") == 3);
    program.close();
    // the length is announced, the bytes never come
    m_server->Set("/dl/v2.bin", LoopbackHttpServer::Route{200, kProgram, 10});
    auto dialog = OpenChecked("6|x|Ready.|v2.bin|0|0|0|1|0|0||Go");
    QVERIFY(dialog);
    QSignalSpy installed(dialog.get(), &CdlgUpdateCheck::installFinished);
    ClickControl(*dialog, "c1157");
    auto* cancel = FindControl<QPushButton>(*dialog, "cCancelDownload");
    QVERIFY(cancel->isVisible());
    cancel->click();
    // Cancelling may finish within the click or later. The size is tested first because wait()
    // looks for a further signal and would time out if the only one had already come.
    QVERIFY(installed.size() == 1 || installed.wait(20000));
    QCOMPARE(installed.first().first().toInt(), int(CWebGrab::DOWNLOAD_FAILED));
    QVERIFY(!cancel->isVisible());
    QCOMPARE(UpdateCheckReadAll(m_dir->filePath("vistrel")), QByteArray("OLD"));
    QCOMPARE(dialog->BandText(), QStringLiteral("Update Not Installed"));
    // The result code and band are the same as for a bad signature; only this text tells the user
    // that it was the cancellation.
    QVERIFY(FindControl<QPlainTextEdit>(*dialog, "c1014")->toPlainText().contains("cancelled"));
}

void TestUpdateCheck::startupCheckSpeaksOnlyForUpdates_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<QByteArray>("reply");   // empty: no service
    QTest::addColumn<bool>("dialogShown");
    QTest::newRow("update") << 1 << QByteArray("6|x|m|v2.bin|0|0|0|1|0|0||New") << true;
    QTest::newRow("current") << 1 << QByteArray("0|x|m|p|0|0|0|0|0|0||Current") << false;
    QTest::newRow("no network") << 1 << QByteArray() << false;
    // "401" is a marker for the test below, which makes the server answer with that HTTP status;
    // it isn't a reply line.
    QTest::newRow("refused by the service") << 1 << QByteArray("401") << false;
}

void TestUpdateCheck::startupCheckSpeaksOnlyForUpdates()
{
    QFETCH(int, setting);
    QFETCH(QByteArray, reply);
    QFETCH(bool, dialogShown);
    Settings().setValue("General/CheckUpdates", setting);
    if (reply.isEmpty())
        m_server->Close();
    else if (reply == "401")
        m_server->Set("/svc/q.php", LoopbackHttpServer::Route{401, "no"});
    else
        m_server->Set("/svc/q.php", reply);
    QWidget window;
    window.show();
    CUpdateStartupCheck check(&window);
    QSignalSpy checked(&check, &CUpdateStartupCheck::checked);
    QVERIFY(check.Start(0));
    QVERIFY(checked.wait(20000));
    // The signal says whether an update was found, which here decides whether a dialog appears.
    QCOMPARE(checked.first().first().toBool(), dialogShown);
    // The offer is created as a child of the window, so it can be counted there and is destroyed
    // with it.
    QCOMPARE(window.findChildren<CdlgUpdateCheck*>().size(), dialogShown ? 1 : 0);
    // A failed or refused check at start-up stays silent, with no message box.
    QVERIFY(m_ui.Messages().isEmpty());

    Settings().setValue("General/CheckUpdates", 0);
    CUpdateStartupCheck off(&window);
    // With the setting at 0, Start() returns false and no check begins.
    QVERIFY(!off.Start(0));
}

void TestUpdateCheck::startupOfferWaitsForOpenDialog()
{
    m_server->Set("/svc/q.php", QByteArray("6|x|m|v2.bin|0|0|0|1|0|0||New"));
    QWidget window;
    window.show();
    QDialog busy(&window);
    busy.setModal(true);
    // Shown with show(), not exec(), so the test goes on while the dialog is open.
    busy.show();
    // Without an active modal dialog the offer would have nothing to wait for and the test would
    // prove nothing.
    QCOMPARE(QApplication::activeModalWidget(), &busy);
    CUpdateStartupCheck check(&window);
    QSignalSpy checked(&check, &CUpdateStartupCheck::checked);
    QVERIFY(check.Start(0));
    QVERIFY(checked.wait(20000));
    // The result is reported at once, although the offer itself is still held back.
    QVERIFY(checked.first().first().toBool());
    QVERIFY(window.findChildren<CdlgUpdateCheck*>().isEmpty());
    busy.close();
    // Polled, because the offer opens some time after the close, once the event loop runs.
    QTRY_COMPARE_WITH_TIMEOUT(window.findChildren<CdlgUpdateCheck*>().size(), 1, 20000);
}

// The class is declared in this source file, so the moc output is included after it.
QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
