#pragma once
// The update check's reading of the web service's reply line and the outcome each
// reply leads to.

#include <QColor>
#include <QString>
#include <optional>

class CWebConnect;
namespace vx {
struct WebSettings;
}

// The fields of the reply line "status|...|message|download path|n|n|n|install|size|
// more info|info path|band text". Empty pieces keep their places.
struct UpdateReply
{
    bool valid = false;     // at least seven fields and a numeric status
    int status = 0;         // field 0
    QString message;        // field 2
    QString downloadPath;   // field 3
    int install = 0;        // field 7: 1 permits the installation
    double size = 0.0;      // field 8: expected download size in bytes
    int moreInfo = 0;       // field 9: non-zero shows "More Info"
    QString infoPath;       // field 10
    QString bandText;       // field 11
};
UpdateReply ParseUpdateReply(const QString& text);

// What the dialog shows for a reply.
struct UpdateOutcome
{
    QString resultText;
    QString bandText;
    std::optional<QColor> bandColour;   // unset keeps the band's colour
    bool installEnabled = false;
    bool moreInfo = false;
    // An update the user can take: what makes the quiet check speak.
    bool updateAvailable = false;
};
UpdateOutcome DecideUpdateOutcome(const UpdateReply& reply, const QString& supportContact);

namespace updatecheck {
inline const QColor kInfoBand{121, 172, 220};
inline const QColor kUpdateBand{153, 255, 153};
inline const QColor kProgressBar{110, 157, 198};
inline const QColor kFailedBand{255, 190, 190};
constexpr int kSettingDefault = 1;
// "General"/"CheckUpdates", default 1.
bool CheckAtStartup();
void SetCheckAtStartup(bool check);
} // namespace updatecheck

// The version query (ops 10) with this program's version, ready to send.
void PrepareVersionQuery(CWebConnect& query, const vx::WebSettings& settings);
