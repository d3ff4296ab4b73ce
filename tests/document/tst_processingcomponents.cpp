// Processing components: the layout of their rows, their records (reserved numbers
// zero, damaged ones refused), copies, the binding of their inputs to sensor
// elements and their box on the canvas.

#include "PixelTesting.h"
#include "ProjectTesting.h"
#include "display/ProcessingComponentDraw.h"
#include "document/ProcessingComponents.h"
#include "links/DataSourceMgr.h"
#include "model/BVComponent.h"
#include "model/Subscriber.h"
#include "platform/Archive.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Builds a component with ids 10, 11 and so on for inputs and 20, 21 and so on for outputs. The
// box gets just its left and right edges here, and Layout fills in top and bottom from the number
// of rows. The caller takes over the returned object.
CBVComponent* MakeComponent(int inputs, int outputs, int left = 200, int right = 400)
{
    auto* c = new CBVComponent;
    c->id = 7;
    c->m_strName = QStringLiteral("Filter");
    c->m_rect = RECT{left, 0, right, 0};
    for (int i = 0; i < inputs; ++i) {
        auto* input = new CBVInput;
        input->id = 10 + i;
        input->m_strName = QStringLiteral("in%1").arg(i);
        auto* connection = new CBVConnection;
        // The field differs per input, so the second input carries 2, which the round trip looks
        // for after loading.
        connection->m_nFields[4] = i + 1;
        input->m_connections.AddTail(connection);
        c->m_inputs.AddTail(input);
    }
    for (int i = 0; i < outputs; ++i) {
        auto* output = new CBVOutput;
        output->id = 20 + i;
        output->m_strName = QStringLiteral("out%1").arg(i);
        output->m_nNumbers[2] = 5;
        c->m_outputs.AddTail(output);
    }
    c->Layout();
    return c;
}

// An archive made without bytes collects what Serialize writes, while one made from bytes makes
// the same method read.
QByteArray Record(CBVComponent& c)
{
    CArchive ar;
    c.Serialize(ar);
    return ar.Data();
}

} // namespace

class TestProcessingComponents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void recordsRoundTrip();
    void damagedRecordsAreRefused_data();
    void damagedRecordsAreRefused();
    void copyKeepsIdAndColour();
    void inputsAreBoundToTheirElements();
    void drawnBoxAndRows();
};

void TestProcessingComponents::layout_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("firstInputTop");
    // Three rows need 3 * 48 + 8 = 152 pixels, the height from 76 to 228. The rows start 8 below
    // the top, at 84, 132 and 180, and the last ends at 220, 8 above the bottom.
    QTest::newRow("three in, one out") << 3 << 1 << 76 << 228 << 84;
    // Without rows the box is still 100 high. The -1 is not compared, since there is no input to
    // visit.
    QTest::newRow("nothing") << 0 << 0 << 50 << 150 << -1;
    // Four outputs give 4 * 48 + 8 = 200 pixels. The single input is centred in that height: (200
    // - 40) / 2 = 80 below the top of 100, which is 180.
    QTest::newRow("outputs decide the height") << 1 << 4 << 100 << 300 << 180;
}

void TestProcessingComponents::layout()
{
    QFETCH(int, inputs);
    QFETCH(int, outputs);
    QFETCH(int, firstInputTop);
    std::unique_ptr<CBVComponent> c(MakeComponent(inputs, outputs));
    QTEST(int(c->m_rect.top), "top");
    QTEST(int(c->m_rect.bottom), "bottom");
    int y = firstInputTop;
    for (CBVInput* input : c->m_inputs.Items<CBVInput>()) {
        // 88 pixels left of the box to 40 inside it, 40 high, 48 apart
        QCOMPARE(QRect(input->m_rect.left, input->m_rect.top, input->m_rect.Width(), input->m_rect.Height()),
                 QRect(200 - 88, y, 128, 40));
        QCOMPARE(input->m_rcLabel.left, input->m_rect.left + 16);
        QCOMPARE(input->m_rcLabel.top, y + 4);
        y += 48;
    }
    // Outputs mirror the inputs, reaching 40 pixels into the box from its right edge and 88 out of
    // it.
    for (CBVOutput* output : c->m_outputs.Items<CBVOutput>()) {
        QCOMPARE(output->m_rect.left, 400 - 40);
        QCOMPARE(output->m_rect.right, 400 + 88);
        QCOMPARE(output->m_rcValue.left, output->m_rcLabel.right - 96);
    }
}

void TestProcessingComponents::recordsRoundTrip()
{
    std::unique_ptr<CBVComponent> c(MakeComponent(2, 2));
    c->m_outputs.FirstAs<CBVOutput>()->m_strFourth = QStringLiteral("fourth");
    c->m_outputs.FirstAs<CBVOutput>()->m_crColour = 0x123456;
    const QByteArray bytes = Record(*c);
    // id, name (wide marker, length, 6 characters), second text, rectangle, then ten zeros
    const qsizetype reserved = 4 + 4 + 12 + 4 + 16;
    // The offset comes to 40, so the zeros fill bytes 40 to 79 and the two row counts follow at 80
    // and 84. The damage cases below use these offsets.
    QCOMPARE(bytes.mid(reserved, 40), QByteArray(40, '\0'));
    CArchive in(bytes);
    CBVComponent loaded;
    loaded.Serialize(in);
    // Reading has to take exactly what writing produced, or later records in a project would start
    // at the wrong place.
    QCOMPARE(in.BytesLeft(), 0);
    QCOMPARE(loaded.m_inputs.GetCount(), 2);
    QCOMPARE(loaded.m_outputs.FirstAs<CBVOutput>()->m_strFourth, QStringLiteral("fourth"));
    QCOMPARE(loaded.m_outputs.FirstAs<CBVOutput>()->m_crColour, COLORREF(0x123456));
    QCOMPARE(loaded.m_inputs.AtAs<CBVInput>(1)->m_connections.FirstAs<CBVConnection>()->m_nFields[4], 2);
    // Writing the loaded component again also covers the stored fields that are not compared one
    // by one.
    QCOMPARE(Record(loaded), bytes);
}

void TestProcessingComponents::damagedRecordsAreRefused_data()
{
    QTest::addColumn<int>("cut");        // bytes kept, or -1
    QTest::addColumn<int>("countAt");    // offset of an int32 to replace, or -1
    QTest::addColumn<int>("count");
    // The rectangle takes bytes 24 to 39, so a record of 30 bytes ends in the middle of its second
    // coordinate.
    QTest::newRow("cut in the rectangle") << 30 << -1 << 0;
    // A cut of -2 is a mark rather than a length: the test takes ten bytes off the end, where the
    // output is stored.
    QTest::newRow("cut in an output") << -2 << -1 << 0;
    // The count at 80 claims far more inputs than the bytes can hold, and must end in the archive
    // exception like a record that is too short.
    QTest::newRow("huge input count") << -1 << 80 << 0x7FFFFFFF;
    QTest::newRow("negative output count") << -1 << 84 << -1;
}

void TestProcessingComponents::damagedRecordsAreRefused()
{
    QFETCH(int, cut);
    QFETCH(int, countAt);
    QFETCH(int, count);
    std::unique_ptr<CBVComponent> c(MakeComponent(1, 1));
    QByteArray bytes = Record(*c);
    if (cut == -2)
        bytes.chop(10);
    else if (cut >= 0)
        bytes.truncate(cut);
    if (countAt >= 0) {
        const qint32 v = qToLittleEndian(qint32(count));
        bytes.replace(countAt, 4, reinterpret_cast<const char*>(&v), 4);
    }
    CArchive in(bytes);
    CBVComponent loaded;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, loaded.Serialize(in));
}

// A copy takes over the contents but stays a component of its own: it keeps its id, and its colour
// is not the source's 0xFF. The expected 15066598 is red 230, green 229, blue 229, the fill that
// the drawing test looks for.
void TestProcessingComponents::copyKeepsIdAndColour()
{
    std::unique_ptr<CBVComponent> c(MakeComponent(2, 1));
    c->m_bLocked = true;
    c->m_nTabId = 3;
    c->m_crColour = 0xFF;
    CBVComponent copy;
    copy.id = 99;
    copy.CopyFrom(*c);
    QCOMPARE(copy.id, 99);
    QCOMPARE(copy.m_crColour, COLORREF(15066598));
    QVERIFY(copy.m_bLocked);
    QCOMPARE(copy.m_nTabId, 3);
    QCOMPARE(copy.m_inputs.GetCount(), 2);
    // The rows are new objects and not shared, so editing the copy leaves the source's inputs
    // alone.
    QVERIFY(copy.m_inputs.First() != c->m_inputs.First());
    QCOMPARE(copy.m_inputs.FirstAs<CBVInput>()->m_connections.GetCount(), 1);
}

void TestProcessingComponents::inputsAreBoundToTheirElements()
{
    DocFixture f;
    auto* source = new CUDPSource;
    source->id = 101;
    projecttest::AddTemplates(*source, 1, 3);
    f.frame.m_udpManager.m_sources.AddTail(source);
    // The source is put both into its manager's list and under its id in the data source manager.
    // Binding starts from that id, as the input naming 555 shows by staying unbound.
    f.frame.m_dataSourceMgr.AddSource(101, SOURCE_UDP, source);
    CUDPSourceSensorItem* item = source->m_sensors.FirstAs<CUDPSourceSensorItem>();

    auto* component = MakeComponent(2, 0);
    f.doc->System().m_listComponents.AddTail(component);
    CBVComponent edited;
    // The edited copy carries the chosen bindings, while the component in the document receives
    // them. Its own id is not taken over by CopyFrom, so the subscription is looked up under the
    // component's id.
    edited.CopyFrom(*component);
    CBVInput* bound = edited.m_inputs.FirstAs<CBVInput>();
    bound->m_nSourceId = 101;
    bound->m_nSensorItemId = item->id;
    bound->m_nElement = 2;
    edited.m_inputs.AtAs<CBVInput>(1)->m_nSourceId = 555;   // a source that is gone

    // One of the two inputs names a source that can be found, so the result is 1.
    QCOMPARE(BindComponentInputs(f.frame, *component, edited), 1);
    CBVInput* input = component->m_inputs.FirstAs<CBVInput>();
    QVERIFY(item->FindSubscriber(SUBSCRIBER_COMPONENT_INPUT, component->id, 2));
    QCOMPARE(input->m_strName, QStringLiteral("e2"));
    QCOMPARE(f.hooks.Count("SensorActivity"), 1);
    // binding again replaces the subscription instead of adding one
    QCOMPARE(BindComponentInputs(f.frame, *component, edited), 1);
    QCOMPARE(item->GetSubscriberCount(), 1);
}

void TestProcessingComponents::drawnBoxAndRows()
{
    std::unique_ptr<CBVComponent> c(MakeComponent(1, 1, 100, 200));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The offset of 10 moves the drawing right, hence the + 10 in each pixel read. At x 150 the
    // box is clear of the rows, as the input row ends at 140 and the output row starts at 160.
    DrawProcessingComponent(p, *c, 10, 0, QFont());
    p.end();
    // the box's fill near its bottom, away from the name; the edge black
    QCOMPARE(image.pixel(150 + 10, c->m_rect.bottom - 4), qRgb(230, 229, 229));
    QCOMPARE(image.pixel(100 + 10, c->m_rect.bottom - 10), qRgb(0, 0, 0));
    // the input row's outline left of the box
    CBVInput* input = c->m_inputs.FirstAs<CBVInput>();
    QCOMPARE(image.pixel(input->m_rect.left + 10, input->m_rect.top + 20), qRgb(0, 0, 0));
    // The input row starts at 100 - 88 = 12 and is drawn at 22, so two pixels further left the
    // canvas must still be white.
    QCOMPARE(image.pixel(input->m_rect.left + 10 - 2, input->m_rect.top + 20), qRgb(255, 255, 255));
}

QTEST_MAIN(TestProcessingComponents)
#include "tst_processingcomponents.moc"
