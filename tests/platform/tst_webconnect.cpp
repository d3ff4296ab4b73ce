// The web query and the verified update download against a local HTTP server: what
// is sent, how replies and failures come back, and that a program file is replaced
// only by a download whose signature holds, never left damaged otherwise.

#include "PrivatePaths.h"
#include "LoopbackHttpServer.h"
#include "ScriptedUi.h"
#include "SigningKeys.h"
#include "platform/WebConnect.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Returns the marker "<missing>" when the file can't be opened, so a comparison tells a file that
// is gone from one that is merely empty.
QByteArray WebConnectReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the file or truncates an existing one, and is true only when the write took as many
// bytes as were given. The file closes when f leaves scope.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A folder no one can write into, root included (root ignores the mode bits, not the
// immutable flag). False when the file system allows neither.
bool MakeUnwritable(const QString& folder, bool unwritable)
{
    // The execute bit stays set either way, so the folder can still be entered and its files read
    // while it is locked. When locking, the mode has to change before the flag is set, because an
    // immutable folder refuses a mode change.
    QFile::setPermissions(folder, unwritable ? QFile::ReadOwner | QFile::ExeOwner
                                             : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        int flags = 0;
        // The flags are read first so that only the immutable bit changes and the folder's other
        // attributes survive. Where the file system has no such flags, or the caller may not set
        // them, the mode bits are left to do the blocking.
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = unwritable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    if (!unwritable)
        return true;
    // Neither step above reports its result, so the effect is measured instead: the folder counts
    // as blocked when a new file can't be created in it.
    QFile probe(folder + "/probe");
    const bool blocked = !probe.open(QIODevice::WriteOnly);
    // When the folder was not blocked, opening the probe created it, and a leftover would show up
    // in the tests' folder listings.
    probe.remove();
    return blocked;
}

// 12 bytes repeated 2000 times, 24000 in all: long enough that a transfer cut after 5000 bytes
// leaves a real partial file.
const QByteArray kProgram = QByteArray("NEW PROGRAM ").repeated(2000);

} // namespace

// Qt Test calls init() before each test and again before each row of a _data table, so server,
// settings and folder start fresh. The _data slots run before init() and may use only what the
// test object was built with, such as m_keys.
class TestWebConnect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void replyText_data();
    void replyText();
    void queryWithoutParametersSendsNothing();
    void querySendsKeysAndAgent();
    void statusReplies_data();
    void statusReplies();
    void quietQuerySaysNothing();
    void plainHttpOnlyToLoopback_data();
    void plainHttpOnlyToLoopback();
    void addressUnderBase_data();
    void addressUnderBase();
    void goodSignatureInstalls();
    void failuresLeaveProgramUntouched_data();
    void failuresLeaveProgramUntouched();
    void oldCopyThatCannotBeReplacedInstallsNothing();
    void unwritableProgramFolderSavesToDownloads();
    void cancelInstallsNothing();

private:
    int RunQuery(CWebConnect& query);
    int RunDownload(CWebGrab& grab, const QString& path);
    ScriptedUi m_ui;
    // Held by pointer so that init() can replace it and a test can take the server away midway.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    // One key pair for the whole run. RunDownload() hands its public half to the download, so a
    // signature has to come from this object to hold.
    SigningKeys m_keys;
    QString m_program;
};

void TestWebConnect::initTestCase()
{
    UsePrivatePaths();
}

void TestWebConnect::init()
{
    QSettings settings(QStringLiteral("Varnhold Systems"), QStringLiteral("Varnhold Vistrel"));
    settings.clear();
    // The server must exist before the settings are written, since its base address goes into
    // them. Queries that set no host of their own reach it through these values, so they have to
    // be built after init().
    m_server = std::make_unique<LoopbackHttpServer>();
    settings.setValue("WebHost", m_server->Base());
    settings.setValue("WebScript", "/svc/query.php");
    m_ui.Clear();
    // Replacing the pointer deletes the previous test's folder with its contents, which works only
    // if that test left its folders writable.
    m_dir = std::make_unique<QTemporaryDir>();
    // The program gets a subfolder of its own, so it can be locked while the downloads folder
    // beside it stays writable, and its listing shows just what an install left there.
    QDir().mkpath(m_dir->filePath("program"));
    m_program = m_dir->filePath("program/vistrel");
    QVERIFY(WriteFile(m_program, "OLD PROGRAM"));
    QFile::setPermissions(m_program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Returns the outcome carried by queryFinished, or a negative number that no outcome compared here
// uses: -1 when the query refused to start, -2 when no answer came within 20 seconds.
int TestWebConnect::RunQuery(CWebConnect& query)
{
    QSignalSpy done(&query, &CWebConnect::queryFinished);
    if (!query.HttpQuery())
        return -1;
    // wait() counts only signals that arrive after it is called, so the query has to finish from
    // the event loop and not inside HttpQuery().
    if (!done.wait(20000))
        return -2;
    return done.first().first().toInt();
}

void TestWebConnect::replyText_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("0|a|b") << "0|a|b";
    // The literal is split because a hex escape takes in all hex digits that follow: joined, \xBF
    // and 6 would be read as one escape.
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF" "6|x") << "6|x";
    // The length is given because the constructor would otherwise stop at the zero byte and the
    // tail would never reach the code under test.
    QTest::newRow("zero byte ends it") << QByteArray("6|x\0|tail", 9) << "6|x";
    // A lone 0xE9 is not valid UTF-8, so the text has to be read as Latin-1 to give the accented
    // letter.
    QTest::newRow("latin-1") << QByteArray("caf\xE9") << QString::fromUtf8("café");
    QTest::newRow("cut at 1023 bytes") << QByteArray(2000, 'a') << QString(1023, 'a');
}

void TestWebConnect::replyText()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    QCOMPARE(CWebConnect::ReplyText(reply), text);
}

void TestWebConnect::queryWithoutParametersSendsNothing()
{
    CWebConnect query;
    query.src = "chk";
    QCOMPARE(RunQuery(query), -1);
    QVERIFY(m_server->Targets().isEmpty());
    query.m_strParameters = "&a=1";
    // Now the parameters are there but the host is not; either gap alone must stop the query
    // before a request goes out.
    query.m_strHost.clear();
    QCOMPARE(RunQuery(query), -1);
    QVERIFY(m_server->Targets().isEmpty());
}

void TestWebConnect::querySendsKeysAndAgent()
{
    m_server->Set("/svc/query.php", QByteArray("\xEF\xBB\xBF" "0|ok|fine\r\n"));
    CWebConnect query;
    query.src = "vl chk";
    query.ops = 10;
    // The version {1, 2, 3, 4} becomes "&maj=1&min=2&inc=3&irev=4". The text brings its own
    // leading ampersand, as it is appended straight after ops.
    query.m_strParameters = vx::VersionParameters({1, 2, 3, 4});
    QCOMPARE(RunQuery(query), int(CWebConnect::QUERY_ANSWERED));
    QCOMPARE(m_server->Targets(), QStringList{"/svc/query.php?src=vl%20chk&ops=10&maj=1&min=2&inc=3&irev=4"});
    QCOMPARE(query.m_strLastQuery, QStringLiteral("/svc/query.php?src=vl%20chk&ops=10&maj=1&min=2&inc=3&irev=4"));
    QCOMPARE(m_server->UserAgents(), QList<QByteArray>{"varnholdvistrel"});
    // The byte-order mark is gone but the line end stays; whoever parses the reply has to deal
    // with it.
    QCOMPARE(query.GetReplyText(), QStringLiteral("0|ok|fine\r\n"));
    // A query uses up its parameters, so an object that is used again needs them set again.
    QVERIFY(query.m_strParameters.isEmpty());
}

void TestWebConnect::statusReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("200") << 200 << QString();
    QTest::newRow("401") << 401 << "Cannot connect with the Internet: Status HTTP_STATUS_DENIED";
    QTest::newRow("302 not followed") << 302 << "Cannot connect with the Internet: Status HTTP_STATUS_301-303";
    // A failure without a message: the outcome is still 0, so callers can't take silence for
    // success.
    QTest::newRow("500 silent") << 500 << QString();
}

void TestWebConnect::statusReplies()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    m_server->Set("/svc/query.php", LoopbackHttpServer::Route{status, "body", -1, "/svc/query.php"});
    CWebConnect query;
    query.m_strParameters = "&a=1";
    QCOMPARE(RunQuery(query), status == 200 ? 3 : 0);
    // A redirect that was followed would show up here as a second request.
    QCOMPARE(m_server->Targets().size(), 1);
    // The server sends "body" with each status, yet it is kept only for 200, so an error page
    // can't be parsed as an answer.
    QCOMPARE(query.m_reply, status == 200 ? QByteArray("body") : QByteArray());
    QCOMPARE(m_ui.Messages().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(m_ui.Messages().first().text, message);
}

void TestWebConnect::quietQuerySaysNothing()
{
    // The same status brings up a message in statusReplies(), so silence here is due to m_bQuiet.
    m_server->Set("/svc/query.php", LoopbackHttpServer::Route{401, "x"});
    CWebConnect query;
    query.m_bQuiet = true;
    query.m_strParameters = "&a=1";
    QCOMPARE(RunQuery(query), 0);
    // no server at all
    const QString base = m_server->Base();
    // The address is copied first because the server object is gone after this; the next query
    // then finds nobody listening.
    m_server.reset();
    query.m_strHost = base;
    query.m_strParameters = "&a=1";
    QCOMPARE(RunQuery(query), 0);
    QVERIFY(m_ui.Messages().isEmpty());
}

void TestWebConnect::plainHttpOnlyToLoopback_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://www.varnhold.com/x" << true;
    QTest::newRow("http to a host") << "http://www.varnhold.com/x" << false;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/x" << true;
    QTest::newRow("http localhost") << "http://localhost/x" << true;
    QTest::newRow("http ipv6 loopback") << "http://[::1]/x" << true;
    // Loopback excuses plain http only; another scheme is refused even for 127.0.0.1.
    QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
}

void TestWebConnect::plainHttpOnlyToLoopback()
{
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QCOMPARE(vx::IsAllowedWebAddress(QUrl(address)), allowed);
}

void TestWebConnect::addressUnderBase_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");
    QTest::newRow("page") << "notes/v2.php" << "https://h.example/info/notes/v2.php";
    QTest::newRow("parent") << "../admin.php" << QString();
    QTest::newRow("hidden parent") << "notes/../../admin.php" << QString();
    QTest::newRow("rooted") << "/admin.php" << QString();
    // A leading double slash names a new host when resolved against a base, so plain URL
    // resolution would leave h.example.
    QTest::newRow("other host") << "//evil.example/x" << QString();
    QTest::newRow("other scheme") << "javascript:alert(1)" << QString();
    QTest::newRow("full address") << "https://evil.example/x" << QString();
    // what the server decodes decides which file it serves
    QTest::newRow("encoded parent") << "%2e%2e%2fevil.bin" << QString();
    QTest::newRow("encoded parent, upper case") << "%2E%2e%2Fevil.bin" << QString();
    QTest::newRow("dots plain, slash encoded") << "..%2fevil.bin" << QString();
    QTest::newRow("one dot encoded") << ".%2e/evil.bin" << QString();
    QTest::newRow("the other dot encoded") << "%2e./evil.bin" << QString();
    QTest::newRow("hidden encoded parent") << "notes/%2e%2e/%2E%2E/admin.php" << QString();
    QTest::newRow("encoded backslash") << "..%5cevil.bin" << QString();
    QTest::newRow("encoded backslash alone") << "notes%5Cv2.php" << QString();
    QTest::newRow("backslash") << "notes\\v2.php" << QString();
    QTest::newRow("encoded root") << "%2fetc/passwd" << QString();
    // This would resolve to the base folder itself and do no harm, but the rule looks at how the
    // name is written, not at where it ends up.
    QTest::newRow("encoded current folder") << "%2e/v2.php" << QString();
    QTest::newRow("encoded NUL") << "v2.bin%00.php" << QString();
    // a name is plain or refused, whatever a server decodes or normalises on its way
    QTest::newRow("double-encoded parent") << "%252e%252e%252fevil.bin" << QString();
    QTest::newRow("double-encoded dots, plain slash") << "%252e%252e/evil.bin" << QString();
    QTest::newRow("path parameter after dots") << "..;/evil.bin" << QString();
    QTest::newRow("path parameter in a segment") << "notes;x=1/v2.php" << QString();
    QTest::newRow("overlong UTF-8 dots") << "%c0%ae%c0%ae/evil.bin" << QString();
    // Compatibility normalisation turns U+FF0E, and U+2024 in the next row, into an ordinary full
    // stop.
    QTest::newRow("full-width dots") << QString::fromUtf16(u"\uFF0E\uFF0E/evil.bin") << QString();
    QTest::newRow("one-dot leader dots") << QString::fromUtf16(u"\u2024\u2024/evil.bin") << QString();
    QTest::newRow("three dots") << ".../evil.bin" << QString();
    QTest::newRow("trailing dot") << "notes./v2.php" << QString();
    QTest::newRow("hidden file") << ".htaccess" << QString();
    QTest::newRow("empty segment") << "notes//v2.php" << QString();
    QTest::newRow("space encoded") << "v2%20.bin" << QString();
    QTest::newRow("query") << "v2.bin?x=1" << QString();
    QTest::newRow("fragment") << "v2.bin#x" << QString();
    QTest::newRow("empty") << "" << QString();
    // Two dots matter only when they form a whole segment; inside a longer name they are accepted.
    QTest::newRow("dots inside a name") << "vistrel..2.bin" << "https://h.example/info/vistrel..2.bin";
    QTest::newRow("plain segments") << "v2/Vistrel_2-1.bin~" << "https://h.example/info/v2/Vistrel_2-1.bin~";
}

void TestWebConnect::addressUnderBase()
{
    QFETCH(QString, path);
    QFETCH(QString, address);
    // A refused path comes back as an empty URL, whose text is the empty string the rows expect.
    QCOMPARE(vx::AddressUnder("https://h.example/info/", path).toString(), address);
}

// Points the download at this test's program, downloads folder and key, then returns the outcome
// from finished, or -1 and -2 as in RunQuery(). Nothing here creates the downloads folder, so the
// download has to do so when it needs it.
int TestWebConnect::RunDownload(CWebGrab& grab, const QString& path)
{
    grab.m_strProgramFile = m_program;
    grab.m_strDownloadFolder = m_dir->filePath("downloads");
    grab.m_publicKey = m_keys.publicKey;
    QSignalSpy done(&grab, &CWebGrab::finished);
    if (!grab.Download(QUrl(m_server->Base() + path)))
        return -1;
    if (!done.wait(20000))
        return -2;
    return done.first().first().toInt();
}

void TestWebConnect::goodSignatureInstalls()
{
    m_server->Set("/dl/v2", kProgram);
    // The signature is served as Base64 here and as raw bytes in the other tests; both forms have
    // to be accepted.
    m_server->Set("/dl/v2.sig", m_keys.Sign(kProgram).toBase64());
    CWebGrab grab;
    QSignalSpy progress(&grab, &CWebGrab::progress);
    QCOMPARE(RunDownload(grab, "/dl/v2"), int(CWebGrab::DOWNLOAD_INSTALLED));
    QCOMPARE(WebConnectReadAll(m_program), kProgram);
    QCOMPARE(WebConnectReadAll(m_program + ".old"), QByteArray("OLD PROGRAM"));
    // The transfer carries no file mode, so the new program must be made executable during the
    // install.
    QVERIFY(QFileInfo(m_program).isExecutable());
    QCOMPARE(grab.m_nStatusCode, 200);
    QCOMPARE(progress.first().first().toString(), QStringLiteral("Downloading file..."));
    QVERIFY(progress.size() > 2);
    // nothing else is left in the program folder
    QCOMPARE(QDir(m_dir->filePath("program")).entryList(QDir::Files, QDir::Name),
             (QStringList{"vistrel", "vistrel.old"}));
}

void TestWebConnect::failuresLeaveProgramUntouched_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<qsizetype>("cutAfter");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    const SigningKeys other;
    // A well-formed signature over the right bytes, wrong only in its key; the next row has the
    // right key but other bytes.
    QTest::newRow("signature by another key") << other.Sign(kProgram) << qsizetype(-1) << 200 << "signature check";
    QTest::newRow("signature of other bytes") << m_keys.Sign("other") << qsizetype(-1) << 200 << "signature check";
    QTest::newRow("damaged signature") << QByteArray("garbage") << qsizetype(-1) << 200 << "signature is damaged";
    // 5000 of the 24000 bytes arrive. The signature fits the whole program, so the short transfer
    // itself must be noticed and reported.
    QTest::newRow("cut transfer") << m_keys.Sign(kProgram) << qsizetype(5000) << 200 << "broke off";
    // The 404 reply carries the real program and its signature is good, so the status alone has to
    // stop the install.
    QTest::newRow("not found") << m_keys.Sign(kProgram) << qsizetype(-1) << 404 << "status 404";
}

void TestWebConnect::failuresLeaveProgramUntouched()
{
    QFETCH(QByteArray, signature);
    QFETCH(qsizetype, cutAfter);
    QFETCH(int, status);
    QFETCH(QString, reason);
    m_server->Set("/dl/v2", LoopbackHttpServer::Route{status, kProgram, cutAfter});
    m_server->Set("/dl/v2.sig", signature);
    CWebGrab grab;
    QCOMPARE(RunDownload(grab, "/dl/v2"), int(CWebGrab::DOWNLOAD_FAILED));
    QVERIFY2(grab.m_strLastError.contains(reason), qPrintable(grab.m_strLastError));
    QCOMPARE(WebConnectReadAll(m_program), QByteArray("OLD PROGRAM"));
    // Neither an old copy nor a temporary file may remain after a failure.
    QCOMPARE(QDir(m_dir->filePath("program")).entryList(QDir::Files), QStringList{"vistrel"});
    // A failed check must not fall back to saving in the downloads folder, which is meant for a
    // verified file that can't be installed.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("downloads/vistrel")));
}

void TestWebConnect::oldCopyThatCannotBeReplacedInstallsNothing()
{
    // a folder in the way of the old copy: the program must not be replaced without it
    QDir().mkpath(m_program + ".old/keep");
    // Program and signature are both good, so the blocked old copy is the one thing that can stop
    // this install.
    m_server->Set("/dl/v2", kProgram);
    m_server->Set("/dl/v2.sig", m_keys.Sign(kProgram));
    CWebGrab grab;
    QCOMPARE(RunDownload(grab, "/dl/v2"), int(CWebGrab::DOWNLOAD_FAILED));
    QVERIFY(grab.m_strLastError.contains("nothing was installed"));
    QCOMPARE(WebConnectReadAll(m_program), QByteArray("OLD PROGRAM"));
}

void TestWebConnect::unwritableProgramFolderSavesToDownloads()
{
    const QString folder = m_dir->filePath("program");
    const bool blocked = MakeUnwritable(folder, true);
    if (!blocked) {
        // The mode bits were changed even though the block had no effect, so they are put back
        // before the skip leaves the function.
        MakeUnwritable(folder, false);
        QSKIP("this file system lets the test write into any folder");
    }
    m_server->Set("/dl/v2", kProgram);
    m_server->Set("/dl/v2.sig", m_keys.Sign(kProgram));
    CWebGrab grab;
    // The outcome is stored and the folder unlocked before comparing: a failing QCOMPARE returns
    // at once and would leave a locked folder that can't be cleaned up.
    const int outcome = RunDownload(grab, "/dl/v2");
    MakeUnwritable(folder, false);
    QCOMPARE(outcome, int(CWebGrab::DOWNLOAD_SAVED));
    // The saved file takes its name from the program, not from "v2" in the address.
    QCOMPARE(grab.m_strSavedPath, m_dir->filePath("downloads/vistrel"));
    QCOMPARE(WebConnectReadAll(grab.m_strSavedPath), kProgram);
    QCOMPARE(WebConnectReadAll(m_program), QByteArray("OLD PROGRAM"));

    // a bad signature saves nothing there either
    QFile::remove(grab.m_strSavedPath);
    m_server->Set("/dl/v2.sig", m_keys.Sign("x"));
    QVERIFY(MakeUnwritable(folder, true));
    const int failed = RunDownload(grab, "/dl/v2");
    MakeUnwritable(folder, false);
    QCOMPARE(failed, int(CWebGrab::DOWNLOAD_FAILED));
    QVERIFY(QDir(m_dir->filePath("downloads")).entryList(QDir::Files).isEmpty());
}

void TestWebConnect::cancelInstallsNothing()
{
    // announced but never sent in full: the transfer waits until cancelled
    QByteArray big = kProgram.repeated(4);
    // The reply stops after 100 of 96000 bytes.
    m_server->Set("/dl/v2", LoopbackHttpServer::Route{200, big, 100});
    CWebGrab grab;
    // RunDownload() can't be used here, because it waits for the end and Cancel() has to come
    // between start and wait.
    grab.m_strProgramFile = m_program;
    grab.m_publicKey = m_keys.publicKey;
    QSignalSpy done(&grab, &CWebGrab::finished);
    QVERIFY(grab.Download(QUrl(m_server->Base() + "/dl/v2")));
    grab.Cancel();
    // Cancel() may emit finished before it returns. The count is checked first, since wait() would
    // then sit out its 20 seconds for a second signal.
    QVERIFY(done.count() == 1 || done.wait(20000));
    QCOMPARE(done.first().first().toInt(), int(CWebGrab::DOWNLOAD_FAILED));
    // The reason must name the cancel, to tell it from a transfer that broke off by itself.
    QVERIFY(grab.m_strLastError.contains("cancelled"));
    QCOMPARE(WebConnectReadAll(m_program), QByteArray("OLD PROGRAM"));
    QCOMPARE(QDir(m_dir->filePath("program")).entryList(QDir::Files), QStringList{"vistrel"});
}

QTEST_GUILESS_MAIN(TestWebConnect)
#include "tst_webconnect.moc"
