/*
 * Turns the update service's reply line into what the user is shown. PrepareVersionQuery fills in
 * the request, ParseUpdateReply splits the answer into an UpdateReply, and DecideUpdateOutcome
 * maps that to texts, a band colour and flags without touching a widget. An unreadable reply
 * travels the same path, marked by valid staying false. The start-up setting is separate and lives
 * in QSettings.
 */
#include "dialogs/workspace/UpdateReply.h"

#include "platform/Numbers.h"
#include "platform/WebConnect.h"

#include <QSettings>
#include <QStringList>

namespace {

// Indexes 0 to 6 must exist; later fields may be missing.
constexpr int kRequiredFields = 7;

// A whole number as the reply writes it; nullopt for anything else.
std::optional<int> IntField(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// QSettings cannot be copied; returning it by value relies on C++17 building the object directly
// in the caller.
QSettings ProgramSettings()
{
    return QSettings(QStringLiteral("Varnhold Systems"), QStringLiteral("Varnhold Vistrel"));
}

} // namespace

UpdateReply ParseUpdateReply(const QString& text)
{
    UpdateReply reply;
    QString line = text;
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    // empty pieces stay where they are: skipping them would move the download path
    const QStringList fields = line.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    // "0||Up to date||||" has six bars and so seven fields, just enough to pass.
    if (fields.size() < kRequiredFields)
        return reply;
    const std::optional<int> status = IntField(fields[0]);
    if (!status)
        return reply;
    // An index past the end reads as empty text, so a seven-field reply gets install 0 and no band
    // text.
    const auto field = [&fields](int i) { return i < fields.size() ? fields[i] : QString(); };
    reply.valid = true;
    reply.status = *status;
    reply.message = field(2);
    reply.downloadPath = field(3).trimmed();
    reply.install = IntField(field(7)).value_or(0);
    reply.size = qMax(0.0, vx::ToDouble(field(8)));
    reply.moreInfo = IntField(field(9)).value_or(0);
    reply.infoPath = field(10).trimmed();
    reply.bandText = field(11);
    return reply;
}

UpdateOutcome DecideUpdateOutcome(const UpdateReply& reply, const QString& supportContact)
{
    UpdateOutcome o;
    if (!reply.valid) {
        o.resultText = QStringLiteral("The update service sent a reply that could not be read. Please try again later.");
        o.bandText = QStringLiteral("Unknown Error");
        return o;
    }
    // Set ahead of the switch so that it holds for every status, unknown ones included.
    o.moreInfo = reply.moreInfo != 0;
    // Shared by statuses 1 and 6. Only an install value of exactly 1 enables the installation;
    // with 0 or 2 the texts still appear, on the information band.
    const auto offerInstall = [&o, &reply] {
        o.bandText = reply.bandText;
        o.installEnabled = reply.install == 1;
        o.updateAvailable = o.installEnabled;
        o.bandColour = o.installEnabled ? updatecheck::kUpdateBand : updatecheck::kInfoBand;
    };
    switch (reply.status) {
    case 0:
        o.resultText = reply.message;
        o.bandText = reply.bandText;
        o.bandColour = updatecheck::kInfoBand;
        break;
    case 1:
        o.resultText = QStringLiteral("There is an update available. ") + reply.message + reply.downloadPath;
        offerInstall();
        break;
    case 6:
        o.resultText = reply.message;
        offerInstall();
        break;
    // Neither reply.message nor reply.install is used here, so installation stays disabled
    // whatever the reply permits.
    case 2:
    case 3:
        o.resultText = QStringLiteral("Checking for updates successful. Results below...");
        o.bandText = reply.bandText;
        break;
    default:
        o.resultText = QStringLiteral("An unknown error occurred while checking for updates (error code [7023]). "
                                      "Please contact Varnhold Systems support (%1).")
                           .arg(supportContact);
        o.bandText = QStringLiteral("Unknown Error");
        break;
    }
    return o;
}

namespace updatecheck {

bool CheckAtStartup()
{
    // A missing key counts as on through the default; a stored value that is not a number converts
    // to 0 and counts as off.
    return ProgramSettings().value(QStringLiteral("General/CheckUpdates"), kSettingDefault).toInt() != 0;
}

void SetCheckAtStartup(bool check)
{
    ProgramSettings().setValue(QStringLiteral("General/CheckUpdates"), check ? 1 : 0);
}

} // namespace updatecheck

void PrepareVersionQuery(CWebConnect& query, const vx::WebSettings& settings)
{
    constexpr int kVersionQuery = 10;
    query.src = settings.updateSrc;
    query.ops = kVersionQuery;
    query.m_strParameters = vx::VersionParameters(vx::ThisProductVersion());
}
