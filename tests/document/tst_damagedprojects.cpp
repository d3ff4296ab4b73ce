// Saved projects with 1 to 4 random bytes changed (seeded, so every run tries the same
// files): each must be refused with one message, or open and save back unchanged
// apart from what loading normalises (a bool byte other than 0 saves as 1). A file
// that opens silently and saves back different is a damaged file that got through.

#include "FileTesting.h"
#include "ProjectTesting.h"
#include "platform/Archive.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace projecttest;

class TestDamagedProjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void silentOpensRoundTrip();
};

namespace {

const int kVariants = qEnvironmentVariableIntValue("VISTREL_DAMAGED_VARIANTS") > 0
                          ? qEnvironmentVariableIntValue("VISTREL_DAMAGED_VARIANTS")
                          : 1500;
// a slow (sanitised) build tries fewer files; a longer search sets the variable above
const qint64 kBudgetMs = qEnvironmentVariableIsSet("VISTREL_DAMAGED_VARIANTS") ? 3600000 : 8000;

// Gives every source and target panel a rectangle of its own that loading keeps, so
// the panels can be found in the saved bytes.
QList<RECT> PlacePanels(DocFixture& f)
{
    QList<RECT*> panels;
    CMainFrameCore& fr = f.frame;
    for (CNodeList* list : {&fr.m_udpManager.m_sources, &fr.m_serialPortMgr.m_ports, &fr.m_csvSourceMgr.m_sources})
        for (CDataSourceBase* source : list->Items<CDataSourceBase>())
            panels.append(&source->m_rcPanel);
    for (CNodeList* list : {&fr.m_udpManager.m_targets, &fr.m_comTargetsMgr.m_targets})
        for (CDataTargetBase* target : list->Items<CDataTargetBase>())
            panels.append(&target->m_rcPanel);
    QList<RECT> placed;
    for (RECT* panel : panels) {
        const qint32 k = qint32(placed.size());
        *panel = RECT{40 + k, 300 + k, 400 + k, 342 + k};
        placed.append(*panel);
    }
    return placed;
}

// Where each panel's 16 bytes lie in the file.
QList<qsizetype> PanelOffsets(const QByteArray& bytes, const QList<RECT>& panels)
{
    QList<qsizetype> out;
    for (const RECT& rc : panels) {
        CArchive ar;
        vx::WriteRect(ar, rc);
        const qsizetype at = bytes.indexOf(ar.Data());
        if (at >= 0)
            out.append(at);
    }
    return out;
}

// The offsets where saved differs from damaged, leaving out what loading ignores or
// normalises as decided: a byte saved as it was before the damage (a field read and
// not used, such as a reserved field or the first of a command's two value counts), a
// bool byte other than 0 saved as 1, panel rectangles (held to the sane range and
// placed), a negative CSV time column (off) saved as -1, and the tabs' view settings
// (the file's tail), which go by tab id (a changed tab id or owner id moves or drops
// them).
QList<qsizetype> Differences(const QByteArray& damaged, const QByteArray& original, const QByteArray& saved,
                             const QList<qsizetype>& panelsAt, qsizetype viewSettingsAt, qsizetype timeColumnAt)
{
    const auto inPanel = [&panelsAt](qsizetype i) {
        return std::any_of(panelsAt.begin(), panelsAt.end(), [i](qsizetype at) { return i >= at && i < at + 16; });
    };
    const auto int32At = [](const QByteArray& bytes, qsizetype at) {
        return bytes.size() >= at + 4 ? qFromLittleEndian<qint32>(bytes.constData() + at) : 0;
    };
    const bool timeColumnOff = int32At(damaged, timeColumnAt) < 0 && int32At(saved, timeColumnAt) == -1;
    const auto inTimeColumn = [timeColumnAt](qsizetype i) { return i >= timeColumnAt && i < timeColumnAt + 4; };
    QList<qsizetype> out;
    for (qsizetype i = 0; i < qMax(saved.size(), damaged.size()); ++i) {
        if (i >= saved.size() || i >= damaged.size()) {
            out.append(i);
            break;
        }
        if (saved[i] == damaged[i] || saved[i] == original[i] || i >= viewSettingsAt || inPanel(i)
            || (timeColumnOff && inTimeColumn(i)))
            continue;
        const bool boolByte = saved[i] == 1 && (original[i] == 0 || original[i] == 1) && damaged[i] != 0;
        if (!boolByte)
            out.append(i);
    }
    return out;
}

} // namespace

void TestDamagedProjects::silentOpensRoundTrip()
{
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full.bvxl"));
    QByteArray bytes;
    QList<qsizetype> panelsAt;
    qsizetype csvPanel = 0;
    {
        DocFixture f;
        BuildProject(f, kUnbindablePort, dir.filePath(QStringLiteral("none.csv")),
                     QStringLiteral("/nonexistent-vistrel/ttyVX1"), SmallProject());
        const QList<RECT> panels = PlacePanels(f);
        QVERIFY(f.doc->OnSaveDocument(full));
        bytes = FileBytes(full);
        panelsAt = PanelOffsets(bytes, panels);
        csvPanel = f.frame.m_udpManager.m_sources.GetCount() + f.frame.m_serialPortMgr.m_ports.GetCount();
        QCOMPARE(panelsAt.size(), panels.size());
    }
    // The UDP source's port follows its panel, empty prefix and seven flags. Any one
    // changed byte leaves it unbindable; two could name a real port, so it is left alone.
    const qsizetype portAt = panelsAt.first() + 16 + 4 + 7;
    QCOMPARE(bytes.mid(portAt, 4), QByteArray::fromHex("00000040"));
    // The CSV source's time column follows its panel, empty prefix, seven flags, sample
    // rate, three reserved values and prefix length.
    const qsizetype timeColumnAt = panelsAt[csvPanel] + 16 + 4 + 7 + 4 + 3 * 4 + 4;
    QCOMPARE(bytes.mid(timeColumnAt, 4), QByteArray::fromHex("01000000"));
    // two tabs' view settings of 60 bytes each end the file
    const qsizetype viewSettingsAt = bytes.size() - 2 * 60;
    DocFixture f;
    const QString path = dir.filePath(QStringLiteral("damaged.bvxl"));
    const QString again = dir.filePath(QStringLiteral("again.bvxl"));
    QRandomGenerator random(20261214);
    QElapsedTimer clock;
    clock.start();
    int tried = 0, opened = 0;
    QStringList silent;
    for (; tried < kVariants && clock.elapsed() < kBudgetMs; ++tried) {
        QByteArray damaged = bytes;
        QList<qsizetype> changed;
        const int count = 1 + random.bounded(4);
        for (int i = 0; i < count; ++i) {
            const auto at = qsizetype(random.bounded(int(bytes.size())));
            if (at >= portAt && at < portAt + 4)
                continue;
            damaged[at] = char(damaged[at] ^ char(1 + random.bounded(255)));
            changed.append(at);
        }
        QVERIFY(WriteFile(path, damaged));
        f.ui.Clear();
        if (!f.doc->OnOpenDocument(path)) {
            QCOMPARE(f.ui.Messages().size(), 1);
            continue;
        }
        ++opened;
        QCOMPARE(f.ui.Messages().size(), 0);
        QVERIFY(f.doc->OnSaveDocument(again));
        const QByteArray saved = FileBytes(again);
        const QList<qsizetype> differences = Differences(damaged, bytes, saved, panelsAt, viewSettingsAt, timeColumnAt);
        if (!differences.isEmpty()) {
            std::sort(changed.begin(), changed.end());
            QStringList at;
            for (qsizetype c : changed)
                at << QStringLiteral("%1 (%2->%3)")
                          .arg(c)
                          .arg(quint8(bytes[c]), 2, 16, QLatin1Char('0'))
                          .arg(quint8(damaged[c]), 2, 16, QLatin1Char('0'));
            silent << QStringLiteral("variant %1: bytes %2; saved %3 of %4 bytes, first difference at %5")
                          .arg(tried)
                          .arg(at.join(QStringLiteral(", ")))
                          .arg(saved.size())
                          .arg(damaged.size())
                          .arg(differences.first());
        }
    }
    qInfo("%d damaged files tried, %d opened, %d opened silently and saved back different", tried, opened,
          int(silent.size()));
    QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestDamagedProjects)
#include "tst_damagedprojects.moc"
