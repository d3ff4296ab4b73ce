/*
 * Pins down the behaviour of the small platform helpers: random numbers, clock, events, text
 * files, number parsing and formatting, colours, scripted dialogs and page release. Most tests
 * compare results with fixed expected values, so a change in a helper's rounding, clamping or byte
 * order shows up here. Some tests change state of the whole process, namely the random seed, the
 * installed clock and the C locale; the clock and the locale are put back within their test. The
 * event and page tests depend on the order of their steps, as a wait uses up a signal and a read
 * can bring a page back.
 */
#include "ScriptedUi.h"
#include "platform/AutoResetEvent.h"
#include "platform/Clock.h"
#include "platform/Color.h"
#include "platform/Numbers.h"
#include "platform/PageRelease.h"
#include "platform/Random.h"
#include "platform/TextFile.h"

#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <thread>
#include <unistd.h>

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomFollowsTheFifteenBitRule();
    void manualClockDrivesTimeAndStopwatch();
    void autoResetEventReleasesOneWaiter();
    void autoResetEventWakesBlockedThread();
    void latin1TextFiles();
    void leadingNumberRule_data();
    void leadingNumberRule();
    void numbersIgnoreTheUserLocale();
    void colours();
    void scriptedUiAnswersAndRecords();
    void releasedPagesLeaveResidentMemory();
};

void TestPlatform::randomFollowsTheFifteenBitRule()
{
    // Seeding restarts the sequence, so nothing else may draw a number between here and the three
    // comparisons.
    vx::SRand(1);
    // the classic sequence for seed 1
    QCOMPARE(vx::Rand(), 41);
    QCOMPARE(vx::Rand(), 18467);
    QCOMPARE(vx::Rand(), 6334);
    for (int i = 0; i < 10000; ++i) {
        const int r = vx::Rand();
        QVERIFY(r >= 0 && r <= vx::RandMax);
    }
}

void TestPlatform::manualClockDrivesTimeAndStopwatch()
{
    // The start value is in nanoseconds: 5,000,000 reads as tick 5.
    vx::ManualClock clock(5'000'000);
    vx::SetClock(&clock);
    QCOMPARE(vx::TickMs(), 5u);
    vx::Stopwatch watch;
    clock.AdvanceMs(250);
    QCOMPARE(watch.ElapsedMs(), 250.0);
    vx::SleepMs(100);   // a manual clock advances instead of sleeping
    // 5 at the start + 250 advanced + 100 slept = 355.
    QCOMPARE(vx::TickMs(), 355u);
    // Null brings back real time. It has to happen before the local clock is destroyed, and the
    // sleep below relies on it.
    vx::SetClock(nullptr);
    const quint32 a = vx::TickMs();
    vx::SleepMs(20);
    // One millisecond of slack on a real sleep of 20. The unsigned difference also stays right if
    // the tick counter wraps.
    QVERIFY(vx::TickMs() - a >= 19);
}

void TestPlatform::autoResetEventReleasesOneWaiter()
{
    vx::AutoResetEvent ev;
    QVERIFY(!ev.Wait(0));
    ev.Set();
    // Looking at the state doesn't use the signal up; the wait on the next line still gets it.
    QVERIFY(ev.IsSet());
    QVERIFY(ev.Wait(0));
    QVERIFY(!ev.Wait(10));   // reset by the first wait
    vx::AutoResetEvent initially(true);
    QVERIFY(initially.Wait(0));
    ev.Set();
    ev.Reset();
    QVERIFY(!ev.Wait(0));
}

void TestPlatform::autoResetEventWakesBlockedThread()
{
    vx::AutoResetEvent ev;
    // Atomic because the waiting thread writes it while this one reads it.
    std::atomic<bool> woke{false};
    std::thread t([&] {
        ev.Wait();
        woke = true;
    });
    // Gives the thread time to reach its wait. Should it be slower, the signal set below is kept
    // for it, so the join still ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Stored now and verified only after the join: a failing QVERIFY returns at once, and
    // destroying a std::thread that is still joinable terminates the program.
    const bool early = woke;
    ev.Set();
    t.join();
    QVERIFY(!early);
    QVERIFY(woke);
}

void TestPlatform::latin1TextFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    vx::TextFileWriter w;
    QVERIFY(w.Open(path));
    // Three conversions in one string: é becomes the single byte E9, the euro sign has no Latin-1
    // code and becomes '?', and each line feed is written as CR LF.
    QVERIFY(w.WriteString(QString::fromUtf8("caf\u00e9 \u20ac\nnext\n")));
    w.Close();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("caf\xe9 ?\r\nnext\r\n"));
    f.close();

    // appending keeps what is there
    QVERIFY(w.Open(path, vx::TextFileWriter::Append));
    QVERIFY(w.WriteString(u"tail"));
    w.Close();

    QFile mixed(dir.filePath("m.txt"));
    QVERIFY(mixed.open(QIODevice::WriteOnly));
    // Both line endings in one file, an empty line between two line feeds, and a last line without
    // an ending, which must still be returned.
    mixed.write("a\r\nb\n\nlast");
    mixed.close();
    vx::TextFileReader r(mixed.fileName());
    QVERIFY(r.IsOpen());
    QStringList lines;
    QString line;
    while (r.ReadLine(line))
        lines << line;
    QCOMPARE(lines, QStringList({"a", "b", "", "last"}));

    // The two sides of the limit: U+00FF is the last character that fits one byte, U+0100 the
    // first that doesn't.
    QCOMPARE(vx::ToLatin1(QString::fromUtf8("\u00ff\u0100")), QByteArray("\xff?"));
    QCOMPARE(vx::FromLatin1(QByteArray("\xe9")), QString::fromUtf8("\u00e9"));
}

// The number at the front of the text counts and the rest is ignored; text that starts with no
// number gives 0. The integer column isn't simply the double cut short, as the exponent and
// hexadecimal rows show.
void TestPlatform::leadingNumberRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("asDouble");
    QTest::addColumn<int>("asInt");
    QTest::newRow("plain") << "42" << 42.0 << 42;
    QTest::newRow("trailing text") << "12.5abc" << 12.5 << 12;
    QTest::newRow("no number") << "abc" << 0.0 << 0;
    QTest::newRow("empty") << "" << 0.0 << 0;
    QTest::newRow("leading blanks") << "  -3.25" << -3.25 << -3;
    QTest::newRow("plus sign") << "+7" << 7.0 << 7;
    QTest::newRow("two minus signs") << "--5" << 0.0 << 0;
    QTest::newRow("plus then minus") << "+-5" << 0.0 << 0;
    // The double takes in the exponent, while the integer stops at the 'e' and keeps 1.
    QTest::newRow("exponent") << "1e3x" << 1000.0 << 1;
    QTest::newRow("comma is not a decimal point") << "1,5" << 1.0 << 1;
    // Only the double reads hexadecimal: 0x1A is 26. The integer takes the 0 and stops at the 'x'.
    QTest::newRow("hexadecimal") << "0x1Ag" << 26.0 << 0;
    QTest::newRow("hexadecimal prefix only") << "-0xg" << 0.0 << 0;
    QTest::newRow("dot only") << ".5" << 0.5 << 0;
    QTest::newRow("int overflow clamps") << "99999999999" << 99999999999.0 << 2147483647;
}

void TestPlatform::leadingNumberRule()
{
    QFETCH(QString, text);
    QFETCH(double, asDouble);
    QFETCH(int, asInt);
    QCOMPARE(vx::ToDouble(text), asDouble);
    QCOMPARE(vx::ToInt(text), asInt);
    // The byte-array overloads must agree with the string ones on every row.
    const QByteArray bytes = text.toLatin1();
    QCOMPARE(vx::ToDouble(bytes), asDouble);
    QCOMPARE(vx::ToInt(bytes), asInt);
}

void TestPlatform::numbersIgnoreTheUserLocale()
{
    // a comma-decimal locale for the whole process, when the machine has one
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied, because later setlocale calls may overwrite the string the pointer refers to.
    const std::string saved = previous ? previous : "C";
    const bool haveComma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE") ||
                           std::setlocale(LC_ALL, "fr_FR.UTF-8");
    QCOMPARE(vx::FormatFixed(1.5, 2), QString("1.50"));
    // 2.25 is exact in binary, so this is a true tie and rounds to the even digit, 2.2. The comma
    // is the format's own, not a decimal sign.
    QCOMPARE(vx::Format("%.1f,%d", 2.25, 3), QString("2.2,3"));
    QCOMPARE(vx::ToDouble(u"3.75"), 3.75);
    // Restored before the skip, since QSKIP leaves the function.
    std::setlocale(LC_ALL, saved.c_str());
    if (!haveComma)
        QSKIP("no comma-decimal locale installed; the C-locale formatting was still checked");
}

void TestPlatform::colours()
{
    const COLORREF c = vx::Rgb(0x11, 0x22, 0x33);
    // Red sits in the lowest byte and blue in the third, so the hexadecimal value reads in reverse
    // order of the arguments.
    QCOMPARE(c, COLORREF(0x00332211));
    QCOMPARE(vx::RedOf(c), 0x11);
    QCOMPARE(vx::GreenOf(c), 0x22);
    QCOMPARE(vx::BlueOf(c), 0x33);
    QCOMPARE(vx::ToQColor(0xD2D2D2), QColor(0xD2, 0xD2, 0xD2));
    QCOMPARE(vx::FromQColor(QColor(1, 2, 3)), COLORREF(0x030201));
    // Each channel is scaled on its own and clamped: 100 gives 150, 200 would give 300 and stops
    // at 255, 10 gives 15.
    QCOMPARE(vx::ScaleColor(vx::Rgb(100, 200, 10), 1.5), vx::Rgb(150, 255, 15));
}

void TestPlatform::scriptedUiAnswersAndRecords()
{
    ScriptedUi ui;
    // Constructing the object is enough to make it the current UI service; no separate install
    // call is needed.
    QCOMPARE(&vx::Ui(), static_cast<vx::IUiServices*>(&ui));
    ui.PushAnswer(vx::IDYES);
    QCOMPARE(vx::MessageBox("Delete?", vx::MB_YESNOCANCEL), int(vx::IDYES));
    // The one queued answer is used up by now, and a question without an answer gets IDCANCEL.
    QCOMPARE(vx::MessageBox("Again?", vx::MB_YESNOCANCEL), int(vx::IDCANCEL));
    vx::WriteOutput(1, "line");
    QVERIFY(ui.HasLine(1, "line"));
    QCOMPARE(ui.Messages().size(), 2);
    QCOMPARE(ui.Messages().first().text, QString("Delete?"));
}

// A receive backlog gives back the pages a burst touched: they leave resident memory,
// the buffer stays usable, and bytes outside the whole pages given back are kept.
void TestPlatform::releasedPagesLeaveResidentMemory()
{
    const long page = sysconf(_SC_PAGESIZE);
    QByteArray buffer(4 * 1024 * 1024, 'x');   // touched throughout
    char* data = buffer.data();
    // three whole pages, or the four pages a range of three pages' length crosses
    const size_t toPage = size_t(page) - reinterpret_cast<uintptr_t>(data) % size_t(page);
    // toPage is the distance to the next page boundary, from 1 to a full page: with 4096-byte
    // pages, an address 16 past a boundary gives 4080, and an aligned one gives 4096.
    QCOMPARE(vx::ResidentBytesIn(data + toPage, size_t(3 * page)), size_t(3 * page));
    QCOMPARE(vx::ResidentBytesIn(data + toPage + 1, size_t(3 * page)), size_t(4 * page));

    // from the middle of a page to the middle of another: only the whole pages between
    const size_t from = toPage + size_t(page) * 10 + 100;
    // The range starts 100 bytes into page 10 and is 200 pages long, so it touches 201 pages. The
    // first and the last are only partly covered, which leaves 199 to release.
    const size_t bytes = size_t(page) * 200;
    const size_t released = vx::ReleasePages(data + from, bytes);
    QCOMPARE(released, size_t(page) * 199);
    const size_t firstWhole = toPage + size_t(page) * 11;
    // Must come before the reads below, because touching a released page can make it resident
    // again.
    QCOMPARE(vx::ResidentBytesIn(data + firstWhole, released), size_t(0));
    QCOMPARE(buffer.at(qsizetype(from)), 'x');                          // its partial page kept
    QCOMPARE(buffer.at(qsizetype(from + bytes - 1)), 'x');              // the last partial page kept
    QCOMPARE(buffer.at(qsizetype(firstWhole)), '\0');                   // given back pages read zero
    QCOMPARE(buffer.at(buffer.size() - 1), 'x');
    data[firstWhole] = 'y';   // and take writes again
    QCOMPARE(buffer.at(qsizetype(firstWhole)), 'y');

    // less than a whole page, nothing, or no buffer: nothing is given back
    QCOMPARE(vx::ReleasePages(data + toPage + 1, size_t(page) - 2), size_t(0));
    QCOMPARE(vx::ReleasePages(data, 0), size_t(0));
    QCOMPARE(vx::ReleasePages(nullptr, size_t(page) * 4), size_t(0));
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
