// Random datagrams to a running UDP source while the user-interface thread changes
// its settings, templates and subscriptions and pauses it: the receiver must neither
// crash, race nor stop answering. Also built and run under ThreadSanitizer.

#include "UdpSourceTesting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The send loop ends at whichever limit comes first. With one model change after each 40
// datagrams, the cap of 30000 allows at most 750 changes.
constexpr int kRunMs = 3000;
constexpr int kMaxDatagrams = 30000;

// Both the datagrams and the choice of model changes draw from this one generator, so adding or
// removing a draw shifts everything that follows it for a given seed.
class Fuzzer
{
public:
    explicit Fuzzer(quint32 seed) : m_rng(seed) {}

    // Both ends are included: Int(-2, 8) picks among 11 values. The width hi - lo + 1 is computed
    // as an int, so it must be positive and must not overflow; ranges such as 0 to INT_MAX do not
    // fit.
    int Int(int lo, int hi) { return lo + int(m_rng.bounded(quint32(hi - lo + 1))); }

    QByteArray Bytes(int n)
    {
        QByteArray out(n, '\0');
        for (int i = 0; i < n; ++i)
            out[i] = char(m_rng.bounded(256u));
        return out;
    }

    QByteArray Field()
    {
        // Mixes names and ids that addTemplates also uses with awkward text: quoted commas,
        // doubled and unclosed quotes, an empty field, a number beyond 32 bits and a line break.
        static const char* const pool[] = {"TEMP", "temp", "HDR", "7", "-1", "0", "5", "1.5", "", "\"a,b\"",
                                           "\"x\"\"y\"", "\"open", "1e308", "nan", "-", "99999999999", "\r\n", "BIN"};
        return pool[Int(0, int(std::size(pool)) - 1)];
    }

    QByteArray Datagram()
    {
        // The weights come from the labels: 2 and 3 share a branch, giving it two draws in ten,
        // and default takes 7 to 9, giving delimited text three in ten.
        switch (Int(0, 9)) {
        case 0: return Bytes(Int(0, 64));
        case 1: return Bytes(Int(0, CDataReceiver::kBufferSize));
        case 2:
        case 3: {
            QByteArray out = "BIN";
            const int records = Int(0, 6);
            // The lead byte and the length of the data after it are drawn independently, so they
            // need not agree. A draw of -2 becomes the byte 0xFE.
            for (int r = 0; r < records; ++r)
                out += char(Int(-2, 8)) + Bytes(Int(0, 40));
            return out;
        }
        case 4: return "$t" + Bytes(Int(0, 5000));
        case 5: return "$sn" + Bytes(Int(0, 8));
        case 6: {
            static const char* const words[] = {"start", "stop", "sync", "action", "shape", "move", "text", "zz", ""};
            QByteArray out = "$VHVL3";
            if (Int(0, 5) > 0)
                out += QByteArray(",") + words[Int(0, int(std::size(words)) - 1)];
            if (Int(0, 1))
                out += ",r";
            const int args = Int(0, 7);
            // One argument in ten gets extra digits glued on: 12 becomes 122147483647, which no
            // longer fits 32 bits.
            for (int i = 0; i < args; ++i)
                out += "," + QByteArray::number(Int(-3, 40)) + (Int(0, 9) == 0 ? "2147483647" : "");
            return out;
        }
        default: {
            QByteArray out = Field();
            const int fields = Int(0, 60);
            // One time in sixteen the comma is left out, so two pool entries run together, such as
            // a quoted field followed directly by TEMP.
            for (int i = 0; i < fields; ++i)
                out += (Int(0, 15) == 0 ? "" : ",") + Field();
            return out;
        }
        }
    }

    // Settings as the configuration dialog could leave them, or as a damaged file might.
    void Settings(CUDPSource& s)
    {
        static const int extremes[] = {INT_MIN, -1, 0, 1, 3, 4, 36, 14459, 14460, INT_MAX};
        // A quarter of the offsets come from the extremes, the rest from -2 to 60. The index bound
        // 9 matches the ten entries and must change with the array.
        const auto offset = [&] { return Int(0, 3) == 0 ? extremes[Int(0, 9)] : Int(-2, 60); };
        s.m_bCommaDelimited = Int(0, 1);
        s.m_bMultiSensor = Int(0, 1);
        s.m_bKeyIsExternalId = Int(0, 1);
        s.m_nFirstRecordOffset = offset();
        s.m_nRecordStride = offset();
        s.m_nValueOffset = offset();
        static const char* const prefixes[] = {"", "BIN", "HDR", "B", "$VHVL3", "0123456789012345678901234567890123"};
        s.m_strPrefix = QString::fromLatin1(prefixes[Int(0, 5)]);
        s.m_bUsePrefix = Int(0, 2) > 0;
        // Drawn without regard to the prefix text, so it can be negative, shorter than the text or
        // longer; the longest prefix has 34 characters.
        s.m_nPrefixLength = Int(-5, 40);
        s.m_strIPAddress = Int(0, 3) ? QStringLiteral("127.0.0.1") : QStringLiteral("0.0.0.0");
    }

private:
    QRandomGenerator m_rng;
};

} // namespace

class TestThreadUdpSourceFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomDatagramsWhileTheModelChanges();
};

void TestThreadUdpSourceFuzz::randomDatagramsWhileTheModelChanges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));   // the row log goes here

    // A new seed each run, logged so that a failure's draws can be repeated by putting the value
    // here. Thread timing still varies.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    Fuzzer fuzz(seed);
    {
        // The inner block destroys the rig before the working directory is restored and the
        // temporary directory removed.
        UdpSourceRig rig;
        const auto addTemplates = [&] {
            for (qint32 externalId : {-1, 0, 5, 7}) {
                // Id 5 gets the largest template, the others 8 elements; the subscribed index
                // stays within 0 to elements - 1.
                const int elements = externalId == 5 ? CUDPSourceSensorItem::kMaxElements : 8;
                CUDPSourceSensorItem* item = rig.AddTemplate(externalId == 7 ? QStringLiteral("TEMP") : QStringLiteral("HDR"),
                                                             externalId, elements);
                rig.Subscribe(item, fuzz.Int(0, elements - 1));
            }
        };
        addTemplates();
        QVERIFY(rig.Start());

        QElapsedTimer clock;
        clock.start();
        int sent = 0;
        while (clock.elapsed() < kRunMs && sent < kMaxDatagrams) {
            rig.Send(fuzz.Datagram());
            ++sent;
            if (sent % 40 != 0)
                continue;
            switch (fuzz.Int(0, 6)) {
            case 0: {
                // Random values go into a separate object first, so the running source's fields
                // are changed only through its own methods.
                auto settingsOwned = std::make_unique<CUDPSource>();
                CUDPSource& settings = *settingsOwned;
                fuzz.Settings(settings);
                rig.source->CopySettingsFrom(settings);
                break;
            }
            case 1: rig.source->SetShowActivity(!rig.source->GetShowActivity()); break;
            case 2: rig.source->ToggleLogRows(); break;
            case 3:
                if (rig.source->IsReceiving())
                    rig.source->PauseReceiving();
                else
                    rig.source->ResumeReceiving();
                break;
            case 4:
                if (CUDPSourceSensorItem* item = rig.source->GetFirstSensorNode())
                    rig.source->DeleteSensorItem(item);
                // Refills once the last template is gone, so that later datagrams again have
                // templates and subscriptions to meet.
                if (rig.source->GetSensorItemCount() == 0)
                    addTemplates();
                break;
            case 5:
                // Templates stay in place; new subscriptions come only when case 4 has emptied the
                // list and addTemplates runs again.
                for (CUDPGauge* window : rig.system.m_listInputWindows.Items<CUDPGauge>())
                    rig.source->RemoveSubscribersOf(SUBSCRIBER_INPUT_WINDOW, window);
                break;
            default: {
                auto settingsOwned = std::make_unique<CUDPSource>();
                CUDPSource& settings = *settingsOwned;
                fuzz.Settings(settings);
                rig.source->SetPrefix(settings.m_strPrefix, settings.m_nPrefixLength);
                break;
            }
            }
            QCoreApplication::processEvents();   // the system commands' effects
        }
        qInfo("%d datagrams sent", sent);

        // back to plain text rows: the receiver still answers
        auto plainOwned = std::make_unique<CUDPSource>();
        CUDPSource& plain = *plainOwned;
        plain.m_bCommaDelimited = true;
        plain.m_strIPAddress = QStringLiteral("127.0.0.1");
        rig.source->CopySettingsFrom(plain);
        rig.source->SetShowActivity(true);
        // The random pauses may have left the source stopped, so it is resumed only when needed.
        if (!rig.source->IsReceiving())
            QCOMPARE(rig.source->ResumeReceiving(), int(START_SUCCESS));
        QVERIFY(rig.Sync());
        QVERIFY(rig.source->GetReceiver()->GetRowCount() > 0);

        // The thread is stopped before orphans are counted, and events still queued are then
        // handled while the rig exists.
        rig.source->m_thread.StopThread();
        QCOMPARE(CMyThread::OrphanCount(), 0);
        QCoreApplication::processEvents();
    }
    QVERIFY(QDir::setCurrent(previous));
}

QTEST_GUILESS_MAIN(TestThreadUdpSourceFuzz)
#include "tst_thread_udpsource_fuzz.moc"
