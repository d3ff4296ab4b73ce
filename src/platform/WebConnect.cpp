/*
 * Talks to web servers through Qt's network classes, in two independent ways. CWebConnect sends a
 * script query, gathers the reply in memory and reports the result with queryFinished. CWebGrab
 * downloads a program file to a temporary file, fetches its signature in a second request, and
 * renames the file into place after the signature has matched. Both keep the running request in
 * m_pReply and empty it once the request is dealt with, so a late callback finds nothing and
 * returns.
 */
#include "platform/WebConnect.h"

#include "platform/Logging.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QCoreApplication>

#include <sodium.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const QByteArray kUserAgent = QByteArrayLiteral("varnholdvistrel");
constexpr int kQueryTimeoutMs = 30000;
constexpr int kDownloadStallMs = 60000;
// The most that OnReadyRead takes in one read, and so the largest step between two of its progress
// signals.
constexpr qint64 kChunk = 4095;

// The maker's signing key for updates; a setting may name another.
const char kDefaultPublicKey[] = "6Zou/dAGHgd4kGejpq7Efjx8x+fJt7qMvBYUD0/o/ik=";

// The fallback stands in for a missing key; a key stored with an empty value comes back empty.
QString Setting(const QSettings& settings, const char* key, const char* fallback)
{
    return settings.value(QString::fromLatin1(key), QString::fromLatin1(fallback)).toString();
}

QString WithSlash(QString base)
{
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

// Both constructors call this, but the static's initialiser runs once per process. The proxy
// choice holds for the whole application, not for one network manager.
void UseSystemProxy()
{
    static const bool once = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    Q_UNUSED(once);
}

QNetworkRequest MakeRequest(const QUrl& url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    // Qt counts the time in which no data moves, not the total, so a long download that keeps
    // going is not cut off.
    request.setTransferTimeout(timeoutMs);
    return request;
}

// Gives 0 when no HTTP answer came at all, such as for an unknown host; callers use that to tell a
// network error from a server's refusal.
int StatusOf(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool InitSodium()
{
    // sodium_init returns 0 the first time, 1 when the library is already running and -1 on
    // failure. The result is kept, so a failure lasts as long as the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

namespace vx {

WebSettings ReadWebSettings()
{
    const QSettings settings(QStringLiteral("Varnhold Systems"), QStringLiteral("Varnhold Vistrel"));
    WebSettings w;
    w.host = Setting(settings, "WebHost", "https://www.varnhold.com");
    w.scriptPath = Setting(settings, "WebScript", "/vistrel/vlservice.php");
    w.downloadBase = WithSlash(Setting(settings, "DownloadBase", "https://www.varnhold.com/downloads/"));
    w.infoBase = WithSlash(Setting(settings, "InfoBase", "https://www.varnhold.com/"));
    w.updateSrc = Setting(settings, "UpdateCheckSrc", "vlupdatecheck");
    w.installSrc = Setting(settings, "UpdateInstallSrc", "vlupdateinstall");
    w.supportContact = Setting(settings, "SupportContact", "support@varnhold.com");
    // The setting holds the key as base64. Its length is not checked here: VerifyFileSignature
    // refuses a key of the wrong size.
    w.publicKey = QByteArray::fromBase64(Setting(settings, "UpdatePublicKey", kDefaultPublicKey).toLatin1());
    return w;
}

bool IsAllowedWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    const QString host = url.host();
    // No name is looked up here: a host that is not a numeric address makes a null QHostAddress,
    // which is not loopback.
    return host == QStringLiteral("localhost") || QHostAddress(host).isLoopback();
}

namespace {

// Plain segments only: letters, digits and "-_.~", no empty segment, none that
// starts or ends with a dot. Whatever a server might decode, normalise or strip into a
// step up ("%252e%252e", "..;", "%c0%ae", full-width dots, "...") is never plain, so
// nothing depends on how the server reads the path.
bool IsPlainPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The split keeps empty parts, so "/a", "a/" and "a//b" each yield an empty segment and are
    // refused; "sub/app-1.2" passes.
    const QStringList segments = path.split(QLatin1Char('/'));
    return std::all_of(segments.begin(), segments.end(), [](const QString& s) {
        if (s.isEmpty() || s.startsWith(QLatin1Char('.')) || s.endsWith(QLatin1Char('.')))
            return false;
        return std::all_of(s.begin(), s.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_'
                   || u == '.' || u == '~';
        });
    });
}

} // namespace

QUrl AddressUnder(const QString& base, const QString& path)
{
    const QUrl baseUrl(WithSlash(base));
    const QUrl relative(path);
    if (!baseUrl.isValid() || !relative.isValid() || !relative.isRelative() || !IsPlainPath(path))
        return QUrl();
    const QUrl address = baseUrl.resolved(relative);
    // Checks the outcome as well as the input: scheme, host and port must be those of the base,
    // and the path must still lie below it. As the base path ends in a slash, "/d/" does not match
    // "/d2/x".
    if (address.scheme() != baseUrl.scheme() || address.authority() != baseUrl.authority()
        || !address.path().startsWith(baseUrl.path()))
        return QUrl();
    return address;
}

ProductVersion ThisProductVersion()
{
    return ProductVersion{VISTREL_VERSION_MAJOR, VISTREL_VERSION_MINOR, VISTREL_VERSION_PATCH, VISTREL_VERSION_TWEAK};
}

QString VersionParameters(const ProductVersion& v)
{
    return QStringLiteral("&maj=%1&min=%2&inc=%3&irev=%4").arg(v.major).arg(v.minor).arg(v.build).arg(v.revision);
}

// Hashes the file piece by piece, so its size does not matter for memory, and checks the signature
// over the result. libsodium's multi-part form differs from its single-call one, so a signature
// made with crypto_sign_detached does not match here. The file is opened by name: a writer must
// flush its buffers first.
bool VerifyFileSignature(const QString& file, const QByteArray& signature, const QByteArray& publicKey, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!InitSodium())
        return fail(QStringLiteral("the signature library could not be started"));
    QByteArray sig = signature;
    // Takes the signature as raw bytes or as base64 text. The length decides: 64 bytes are used as
    // they are, anything else is decoded, and 64 bytes make 88 base64 characters.
    if (sig.size() != crypto_sign_BYTES)
        sig = QByteArray::fromBase64(signature.trimmed());
    if (sig.size() != crypto_sign_BYTES)
        return fail(QStringLiteral("the signature is damaged"));
    // libsodium gets a bare pointer and reads a fixed number of bytes from it, so a short key has
    // to be stopped here.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return fail(QStringLiteral("no valid public key is set for updates"));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    crypto_sign_state state;
    crypto_sign_init(&state);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        // A read error must not pass for the end of the file, or the hash would cover just a part.
        if (n < 0)
            return fail(in.errorString());
        if (n == 0)
            break;
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()), quint64(n));
    }
    if (crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(sig.data()),
                                 reinterpret_cast<const unsigned char*>(publicKey.constData()))
        != 0)
        return fail(QStringLiteral("the signature does not match the file"));
    return true;
}

} // namespace vx

// ---------------------------------------------------------------------------
// CWebConnect

CWebConnect::CWebConnect(QObject* parent) : QObject(parent), m_pNetwork(new QNetworkAccessManager(this))
{
    UseSystemProxy();
    const vx::WebSettings settings = vx::ReadWebSettings();
    m_strHost = settings.host;
    m_strScriptPath = settings.scriptPath;
}

CWebConnect::~CWebConnect()
{
    Abort();
}

// False means that no request was sent and no queryFinished follows. After true, one signal comes
// when the request ends, unless Abort or another query drops it first.
bool CWebConnect::HttpQuery()
{
    m_strLastQuery.clear();
    if (m_strParameters.isEmpty() || m_strHost.isEmpty() || m_strScriptPath.isEmpty())
        return false;
    // A query still running is given up without a signal; its partial reply goes with it.
    Abort();
    m_reply.clear();
    // The parameters follow ops without a separator, so they bring their own '&': script "/s.php",
    // src "abc", ops 3 and "&maj=1" give "/s.php?src=abc&ops=3&maj=1".
    const QString target = QStringLiteral("%1?src=%2&ops=%3%4")
                               .arg(m_strScriptPath, QString::fromLatin1(QUrl::toPercentEncoding(src)))
                               .arg(ops)
                               .arg(m_strParameters);
    // Parameters serve one query, even one whose address is refused below; they must be set again
    // before the next call.
    m_strParameters.clear();
    vx::Trace(lcPlatform, QStringLiteral("\nQuery String:\n%1\n").arg(target));
    m_strLastQuery = target;
    const QUrl url(m_strHost + target);
    if (!vx::IsAllowedWebAddress(url)) {
        vx::Trace(lcPlatform, QStringLiteral("Refused web address: %1").arg(url.toString()));
        return false;
    }
    QNetworkRequest request = MakeRequest(url, kQueryTimeoutMs);
    // a redirect is reported, never followed
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_pReply = m_pNetwork->get(request);
    connect(m_pReply, &QNetworkReply::readyRead, this, [this] {
        m_reply += m_pReply->readAll();
        if (m_reply.size() > kMaxReplyBytes) {
            vx::Trace(lcPlatform, QStringLiteral("Error: the reply is longer than %1 bytes").arg(kMaxReplyBytes));
            m_reply.clear();
            // Marked before the abort, because abort() emits finished at once and OnFinished reads
            // the mark. By the time it returns, m_pReply is empty.
            m_pReply->setProperty("tooLong", true);
            m_pReply->abort();
        }
    });
    connect(m_pReply, &QNetworkReply::finished, this, &CWebConnect::OnFinished);
    return true;
}

// Drops the running query silently. The pointer is emptied and the signals cut before abort(),
// which would otherwise run OnFinished and report a failure. deleteLater is used because the call
// may come from inside one of the reply's own signals.
void CWebConnect::Abort()
{
    if (QNetworkReply* reply = m_pReply.data()) {
        m_pReply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void CWebConnect::Say(const QString& text) const
{
    // Quiet mode drops just the message; the result still reaches listeners through queryFinished.
    if (!m_bQuiet)
        vx::MessageBox(text, vx::MB_OK | vx::MB_ICONWARNING);
}

void CWebConnect::OnFinished()
{
    QNetworkReply* reply = m_pReply.data();
    if (!reply)
        return;
    m_pReply.clear();
    reply->deleteLater();
    const int status = StatusOf(reply);
    const QNetworkReply::NetworkError error = reply->error();
    // Failure is the starting point and a complete 200 answer the one way out of it. Statuses not
    // named below, such as 404 or 500, end as QUERY_FAILED without a message.
    int result = QUERY_FAILED;
    if (reply->property("tooLong").toBool()) {
        result = QUERY_FAILED;
    } else if (status == 200 && error == QNetworkReply::NoError) {
        // Picks up what arrived after the last readyRead.
        m_reply += reply->readAll();
        result = QUERY_ANSWERED;
    } else if (status == 401) {
        Say(QStringLiteral("Cannot connect with the Internet: Status HTTP_STATUS_DENIED"));
    } else if (status >= 301 && status <= 303) {
        Say(QStringLiteral("Cannot connect with the Internet: Status HTTP_STATUS_301-303"));
    } else if (status == 0 && error != QNetworkReply::NoError) {
        // Status 0 means that the connection failed before any HTTP answer, so the text comes from
        // Qt.
        vx::Trace(lcPlatform, QStringLiteral("Error: %1 %2\n").arg(int(error)).arg(reply->errorString().left(256)));
        if (error == QNetworkReply::HostNotFoundError)
            Say(QStringLiteral("Unable to connect to the Internet.\n\nPlease check your connection. You may also want "
                               "to check your Internet firewall program's rules to allow Varnhold Vistrel to access "
                               "the Internet."));
        else
            Say(reply->errorString());
    }
    // Part of a failed reply is never left for listeners to read.
    if (result != QUERY_ANSWERED)
        m_reply.clear();
    // Emitted last, when m_pReply is already empty and m_reply is final, so a slot can read the
    // reply or start the next query.
    Q_EMIT queryFinished(result);
}

// Cuts the reply at its first zero byte, drops a UTF-8 byte order mark and then limits the length,
// so the mark does not count towards the limit. Each byte becomes one character: a UTF-8 letter of
// two bytes shows as two.
QString CWebConnect::ReplyText(const QByteArray& reply)
{
    QByteArray bytes = reply.left(reply.indexOf('\0') < 0 ? reply.size() : reply.indexOf('\0'));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromLatin1(bytes.left(kMaxReplyTextBytes));
}

// ---------------------------------------------------------------------------
// CWebGrab

CWebGrab::CWebGrab(QObject* parent) : QObject(parent), m_pNetwork(new QNetworkAccessManager(this))
{
    UseSystemProxy();
    m_strProgramFile = QCoreApplication::applicationFilePath();
    m_strDownloadFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    m_publicKey = vx::ReadWebSettings().publicKey;
}

CWebGrab::~CWebGrab()
{
    if (QNetworkReply* reply = m_pReply.data()) {
        // Disconnected before the abort, so that no finished handler runs on an object being
        // destroyed.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QNetworkReply* CWebGrab::Get(const QUrl& url)
{
    QNetworkRequest request = MakeRequest(url, kDownloadStallMs);
    // a redirect may only lead to an address as safe as the first
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return m_pNetwork->get(request);
}

// True means that finished follows, also when neither folder could be written; false means that no
// download was started.
bool CWebGrab::Download(const QUrl& address)
{
    m_nStatusCode = 0;
    m_rawHeaders.clear();
    m_strLastError.clear();
    m_strSavedPath.clear();
    m_nBytes = 0;
    m_bCancelled = false;
    if (!vx::IsAllowedWebAddress(address) || IsBusy()) {
        m_strLastError = QStringLiteral("The update address %1 is not allowed.").arg(address.toString());
        return false;
    }
    m_address = address;
    Q_EMIT progress(QStringLiteral("Downloading file..."), 0);
    // The download is written beside the program file, so that it can be renamed over
    // it; a program folder that cannot be written sends it to the download folder.
    const QFileInfo program(m_strProgramFile);
    // The temporary file must share a folder with its target, since a rename works only within one
    // file system. Qt replaces the X's with characters that make the name unique.
    m_pFile = std::make_unique<QTemporaryFile>(program.absoluteFilePath() + QStringLiteral("~XXXXXX"));
    m_bToProgramFolder = program.isFile() && m_pFile->open();
    if (!m_bToProgramFolder) {
        QDir().mkpath(m_strDownloadFolder);
        m_pFile = std::make_unique<QTemporaryFile>(QDir(m_strDownloadFolder).filePath(program.fileName() + QStringLiteral("~XXXXXX")));
        if (!m_pFile->open()) {
            m_strLastError = QStringLiteral("The update cannot be written to the program folder nor to %1: %2")
                                 .arg(QDir::toNativeSeparators(m_strDownloadFolder), m_pFile->errorString());
            m_pFile.reset();
            // Queued, so the caller has its return value before finished arrives, as with a real
            // download.
            QMetaObject::invokeMethod(this, [this] { Q_EMIT finished(DOWNLOAD_FAILED); }, Qt::QueuedConnection);
            return true;
        }
    }
    m_clock.start();
    m_pReply = Get(address);
    connect(m_pReply, &QNetworkReply::readyRead, this, &CWebGrab::OnReadyRead);
    connect(m_pReply, &QNetworkReply::finished, this, &CWebGrab::OnProgramFinished);
    return true;
}

// Works in both stages, the program's and the signature's. The flag is set first because abort()
// runs the finished handler before it returns. Without a request under way nothing happens.
void CWebGrab::Cancel()
{
    if (QNetworkReply* reply = m_pReply.data()) {
        m_bCancelled = true;
        reply->abort();   // finished follows
    }
}

// Moves what has arrived into the temporary file. OnProgramFinished calls it once more for the
// rest, so it must cope with a reply that has already ended.
void CWebGrab::OnReadyRead()
{
    QNetworkReply* reply = m_pReply.data();
    if (!reply || !m_pFile)
        return;
    if (StatusOf(reply) != 200)
        return;   // the error page is not the program
    char buffer[kChunk];
    for (;;) {
        const qint64 n = reply->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Tested before the write, so the file never grows past the limit.
        if (m_nBytes + n > kMaxDownloadBytes) {
            m_strLastError = QStringLiteral("The download is larger than any program file.");
            // Aborting a running reply calls OnProgramFinished at once, and Fail there discards
            // m_pFile. The reason must therefore be stored before, and the loop left right after.
            reply->abort();
            return;
        }
        if (m_pFile->write(buffer, n) != n) {
            m_strLastError = QStringLiteral("The update could not be written: %1").arg(m_pFile->errorString());
            reply->abort();
            return;
        }
        m_nBytes += n;
        // Rounds to whole seconds: 3072000 bytes after 2600 ms count as 3 s and show 1000.0 Kb/s.
        // No rate is shown during the first second.
        const qint64 seconds = (m_clock.elapsed() + 500) / 1000;
        const QString text = m_clock.elapsed() >= 1000
                                 ? QString::asprintf("Read %lld bytes (%0.1f Kb/s)", m_nBytes,
                                                     double(m_nBytes) / 1024.0 / double(qMax<qint64>(seconds, 1)))
                                 : QString::asprintf("Read %lld bytes", m_nBytes);
        Q_EMIT progress(text, m_nBytes);
    }
}

// The shared way out for failures once a request is running. The first reason stored wins, so a
// precise one set before an abort is not replaced by the general network error that follows. The
// file is gone before finished is emitted.
void CWebGrab::Fail(const QString& why)
{
    if (m_strLastError.isEmpty())
        m_strLastError = why;
    m_pFile.reset();   // the temporary file goes with it
    Q_EMIT progress(m_strLastError, m_nBytes);
    Q_EMIT finished(DOWNLOAD_FAILED);
}

void CWebGrab::OnProgramFinished()
{
    QNetworkReply* reply = m_pReply.data();
    if (!reply)
        return;
    // Has to come before m_pReply is emptied, since OnReadyRead takes the reply from there.
    OnReadyRead();
    m_pReply.clear();
    reply->deleteLater();
    m_nStatusCode = StatusOf(reply);
    for (const auto& header : reply->rawHeaderPairs())
        m_rawHeaders += header.first + ": " + header.second + "\r\n";
    // The order of the checks picks the message: an abort also shows up as a network error, so a
    // cancel and a stored reason are looked at first.
    if (m_bCancelled)
        return Fail(QStringLiteral("The download was cancelled; nothing was installed."));
    if (!m_strLastError.isEmpty())
        return Fail(m_strLastError);
    // Status 0 is let through to the next check, where Qt's own error text says more.
    if (m_nStatusCode != 0 && m_nStatusCode != 200)
        return Fail(QStringLiteral("The update server answered with status %1.").arg(m_nStatusCode));
    if (reply->error() != QNetworkReply::NoError)
        return Fail(QStringLiteral("The download broke off after %1 bytes: %2").arg(m_nBytes).arg(reply->errorString()));
    // Catches a body that ended early without a network error. A server may leave the length out,
    // and then there is nothing to compare.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != m_nBytes)
        return Fail(QStringLiteral("The download broke off after %1 of %2 bytes.").arg(m_nBytes).arg(length.toLongLong()));
    // The signature check opens the file again by name and would miss bytes still in this object's
    // buffer.
    if (!m_pFile->flush())
        return Fail(QStringLiteral("The update could not be written: %1").arg(m_pFile->errorString()));

    Q_EMIT progress(QStringLiteral("Checking the signature of the update..."), m_nBytes);
    QUrl signature = m_address;
    signature.setPath(m_address.path() + QStringLiteral(".sig"));
    m_pReply = Get(signature);
    connect(m_pReply, &QNetworkReply::readyRead, this, [this] {
        // Nothing is read until the request has finished, so the bytes waiting are the whole
        // signature so far.
        if (m_pReply && m_pReply->bytesAvailable() > kMaxSignatureBytes) {
            m_strLastError = QStringLiteral("The update's signature is damaged.");
            m_pReply->abort();
        }
    });
    connect(m_pReply, &QNetworkReply::finished, this, &CWebGrab::OnSignatureFinished);
}

void CWebGrab::OnSignatureFinished()
{
    QNetworkReply* reply = m_pReply.data();
    if (!reply)
        return;
    m_pReply.clear();
    reply->deleteLater();
    if (m_bCancelled)
        return Fail(QStringLiteral("The download was cancelled; nothing was installed."));
    if (!m_strLastError.isEmpty())
        return Fail(m_strLastError);
    // Stricter than for the program: any status but 200 fails, 0 included.
    if (reply->error() != QNetworkReply::NoError || StatusOf(reply) != 200)
        return Fail(QStringLiteral("The update's signature could not be fetched (%1); nothing was installed.")
                        .arg(reply->errorString()));
    Install(reply->readAll());
}

// Puts the downloaded file in place in a fixed order: signature, permissions, sync to disk, then
// the rename. Each failure before the rename leaves the program as it was, and Fail removes the
// temporary file.
void CWebGrab::Install(const QByteArray& signature)
{
    QString why;
    if (!vx::VerifyFileSignature(m_pFile->fileName(), signature, m_publicKey, &why))
        return Fail(QStringLiteral("The update failed its signature check (%1) and was not installed.").arg(why));
    const QFileInfo program(m_strProgramFile);
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // A temporary file is created for its owner alone, so it takes over the present program's
    // permissions, plus the owner's right to write; without a program file it gets rwxr-xr-x.
    m_pFile->setPermissions(program.isFile() ? program.permissions() | QFile::WriteOwner : executable);
    // on the disk before it takes the program's name, so a crash leaves one whole program
    if (::fsync(m_pFile->handle()) != 0)
        return Fail(QStringLiteral("The update could not be written: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    m_pFile->close();
    const QByteArray from = QFile::encodeName(m_pFile->fileName());
    if (!m_bToProgramFolder) {
        const QString saved = QDir(m_strDownloadFolder).filePath(program.fileName());
        // std::rename replaces a file saved earlier under this name, which QFile::rename would
        // refuse to do.
        if (std::rename(from.constData(), QFile::encodeName(saved).constData()) != 0)
            return Fail(QStringLiteral("The verified update could not be saved to %1: %2")
                            .arg(QDir::toNativeSeparators(saved), QString::fromLocal8Bit(strerror(errno))));
        // The file now lives under its final name, so the temporary object must no longer delete
        // anything.
        m_pFile->setAutoRemove(false);
        m_pFile.reset();
        m_strSavedPath = saved;
        Q_EMIT finished(DOWNLOAD_SAVED);
        return;
    }
    // The old program stays beside the new one for a rollback; the rename that puts
    // the new one in place replaces the file in one step, so there is always a program.
    const QString old = program.absoluteFilePath() + QStringLiteral(".old");
    // QFile::copy does not overwrite, so the copy from an earlier update has to go first.
    if (QFileInfo::exists(old) && !QFile::remove(old))
        return Fail(QStringLiteral("The old program copy %1 could not be replaced; nothing was installed.")
                        .arg(QDir::toNativeSeparators(old)));
    // A copy rather than a rename, so the program's own name never disappears. From here on a
    // failure must also deal with the copy.
    if (!QFile::copy(program.absoluteFilePath(), old))
        return Fail(QStringLiteral("The current program could not be kept as %1; nothing was installed.")
                        .arg(QDir::toNativeSeparators(old)));
    Q_EMIT progress(QStringLiteral("Installing the update..."), m_nBytes);
    // The running process keeps using the old file's contents; the new program takes effect at the
    // next start.
    if (std::rename(from.constData(), QFile::encodeName(program.absoluteFilePath()).constData()) != 0) {
        // Read before the copy is removed, as that call may change errno.
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(old);
        return Fail(QStringLiteral("The update could not replace the program (%1); nothing was installed.").arg(reason));
    }
    m_pFile->setAutoRemove(false);
    m_pFile.reset();
    Q_EMIT finished(DOWNLOAD_INSTALLED);
}
