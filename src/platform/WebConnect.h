#pragma once
// The program's web queries: one GET to the maker's web service with a text reply
// (CWebConnect), and the verified download of a program update (CWebGrab). Both run
// on the user-interface thread without blocking it: a query's answer and a
// download's end arrive as signals. The system's proxy settings are used.
//
// Addresses are settings. Only HTTPS is accepted, and plain HTTP only for a loopback
// host. An update is written to a temporary file, its detached signature (Ed25519,
// over the file's SHA-512 prehash, checked by libsodium) is checked against the
// public key in the settings, and only then does it replace the program file, by an
// atomic rename, the old file kept beside it as "<program>.old". Where the program
// folder cannot be written, the verified file goes to the user's download folder.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

namespace vx {

// The web settings, each with its default.
struct WebSettings
{
    QString host;            // "WebHost": scheme, host and port of the web service
    QString scriptPath;      // "WebScript": path of the service's script on that host
    QString downloadBase;    // "DownloadBase": update downloads, ending in '/'
    QString infoBase;        // "InfoBase": the "More Info" pages, ending in '/'
    QString updateSrc;       // "UpdateCheckSrc": the version query's src
    QString installSrc;      // "UpdateInstallSrc": the install notice's src
    QString supportContact;  // "SupportContact": named in the unknown-error text
    QByteArray publicKey;    // "UpdatePublicKey": base64 of the 32-byte Ed25519 key
};
WebSettings ReadWebSettings();

// HTTPS, or HTTP to a loopback host; a host is required.
bool IsAllowedWebAddress(const QUrl& url);
// The address joined to the base (which must end in '/') when the path is a plain
// file name or plain segments (letters, digits, "-_.~"; no segment empty or
// starting or ending with a dot), so it stays under the base however the server
// reads it. Empty when it is not.
QUrl AddressUnder(const QString& base, const QString& path);

// The four parts of this program's version, and the query parameters made of them.
struct ProductVersion
{
    int major = 0, minor = 0, build = 0, revision = 0;
};
ProductVersion ThisProductVersion();
QString VersionParameters(const ProductVersion& v);

// Checks the detached signature (64 raw bytes, or their base64 text) of the file
// against the public key (32 raw bytes). False with the reason when it does not hold.
bool VerifyFileSignature(const QString& file, const QByteArray& signature, const QByteArray& publicKey,
                         QString* why = nullptr);

} // namespace vx

class CWebConnect : public QObject
{
    Q_OBJECT
public:
    enum Result : int { QUERY_FAILED = 0, QUERY_ANSWERED = 3 };
    static constexpr qint64 kMaxReplyBytes = 64 * 1024;
    static constexpr int kMaxReplyTextBytes = 1023;

    // Host and script path from the settings.
    explicit CWebConnect(QObject* parent = nullptr);
    ~CWebConnect() override;

    // Sends "<script path>?src=<src>&ops=<ops><parameters>" to the host. False (result
    // 0, nothing sent) when the parameters, host or script path is empty or the address
    // is not allowed; else the answer comes with queryFinished. The parameters are
    // cleared once a request was made.
    bool HttpQuery();
    // Ends a query on its way; no queryFinished follows.
    void Abort();
    bool IsBusy() const { return !m_pReply.isNull(); }

    // The reply as text: up to the first zero byte, without a UTF-8 byte-order mark,
    // at most 1023 bytes, Latin-1.
    QString GetReplyText() const { return ReplyText(m_reply); }
    static QString ReplyText(const QByteArray& reply);

    QString src;
    qint32 ops = 0;
    QString m_strParameters;
    QString m_strHost;
    QString m_strScriptPath;
    QString m_strLastQuery;
    QByteArray m_reply;
    // No message boxes: a check nobody asked for stays silent when the network fails.
    bool m_bQuiet = false;

Q_SIGNALS:
    void queryFinished(int result);

private:
    void OnFinished();
    void Say(const QString& text) const;

    QNetworkAccessManager* m_pNetwork = nullptr;
    QPointer<QNetworkReply> m_pReply;
};

class CWebGrab : public QObject
{
    Q_OBJECT
public:
    enum Outcome : int {
        DOWNLOAD_FAILED = 0,     // nothing installed; m_strLastError says why
        DOWNLOAD_INSTALLED = 1,  // the program file was replaced
        DOWNLOAD_SAVED = 2,      // verified, saved to m_strSavedPath for a manual install
    };
    static constexpr qint64 kMaxDownloadBytes = qint64(1) << 30;
    static constexpr qint64 kMaxSignatureBytes = 4096;

    explicit CWebGrab(QObject* parent = nullptr);
    ~CWebGrab() override;

    // Where the update goes and what checks it. The defaults: the running program,
    // the user's download folder and the key in the settings.
    QString m_strProgramFile;
    QString m_strDownloadFolder;
    QByteArray m_publicKey;

    // Starts the download of the address and of its signature (address + ".sig");
    // false when the address is not allowed (finished is not emitted then).
    bool Download(const QUrl& address);
    // Stops the download; finished(DOWNLOAD_FAILED) follows and nothing is installed.
    void Cancel();
    bool IsBusy() const { return !m_pReply.isNull(); }

    int m_nStatusCode = 0;
    QByteArray m_rawHeaders;
    QString m_strLastError;
    QString m_strSavedPath;

Q_SIGNALS:
    void progress(const QString& text, qint64 bytes);
    void finished(int outcome);

private:
    void OnReadyRead();
    void OnProgramFinished();
    void OnSignatureFinished();
    void Fail(const QString& why);
    void Install(const QByteArray& signature);
    QNetworkReply* Get(const QUrl& url);

    QNetworkAccessManager* m_pNetwork = nullptr;
    QPointer<QNetworkReply> m_pReply;
    std::unique_ptr<QTemporaryFile> m_pFile;
    QUrl m_address;
    qint64 m_nBytes = 0;
    bool m_bToProgramFolder = false;
    bool m_bCancelled = false;
    QElapsedTimer m_clock;
};
