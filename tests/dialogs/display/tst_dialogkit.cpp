// The dialog kit through real widgets: the colour button's palette, the source ->
// template -> element chain, the command section on a working copy (with "Test..."
// sending over loopback), the help hook and the preview's pixels.

#include "LoopbackDevice.h"
#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "display/OutputWindow.h"
#include "dialogs/display/DialogFit.h"
#include "dialogs/display/DialogKit.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A dialog holding the command section's controls, named as the dialogs name them.
struct SectionDialog
{
    QDialog dialog;
    // Without the value lists, 1024 and 1030 are missing from the dialog. The section has to work
    // with both layouts, and the loopback test uses the smaller one.
    explicit SectionDialog(bool withValueLists = true)
    {
        auto* layout = new QVBoxLayout(&dialog);
        // Names the widget as the lookup expects it, "c1034" for 1034. Adding it to the dialog's
        // layout also makes the dialog its parent, so it can be found there and is deleted with
        // the dialog.
        auto add = [&](QWidget* w, int id) {
            w->setObjectName(QStringLiteral("c%1").arg(id));
            layout->addWidget(w);
        };
        add(new QComboBox, 1034);
        // The four radio buttons share a parent, so Qt keeps them exclusive: clicking one clears
        // the others.
        for (int id = 520; id <= 523; ++id)
            add(new QRadioButton, id);
        add(new QComboBox, 1023);
        if (withValueLists) {
            add(new QComboBox, 1024);
            add(new QComboBox, 1030);
        }
        add(new QLineEdit, 1029);
        add(new QPushButton, 406);
    }
    // Unlike the helpers of the chart dialogs' tests this does not stop on a missing control, so
    // ask only for those the dialog was built with.
    template <typename T> T* c(int id) { return vx::Control<T>(dialog, id); }
};

// A target that sends to a loopback device and has one command of each kind: 501 is plain text,
// 502 carries values. The manager is declared after the target it points to and so is destroyed
// first.
struct Targets
{
    LoopbackDevice device;
    CUDPTarget target;
    CDataTargetMgr mgr;
    CUDPTargetCommand* text = nullptr;
    CUDPTargetCommand* values = nullptr;

    Targets()
    {
        target.id = 40;
        target.m_strName = QStringLiteral("T1");
        // If the device does not open, the target is left without a socket. Tests that only edit
        // can still run; the sending test checks the port itself.
        if (device.Open())
            target.CreateSocket(QStringLiteral("127.0.0.1"), device.Port());
        text = target.AddCommand(501, QStringLiteral("go"), QStringLiteral("GO"));
        values = target.AddCommand(502, QStringLiteral("vals"), QStringLiteral("V"));
        values->m_nCommandType = COMMAND_VALUES;
        // Elements 0 and 2 are named and 1 is left out on purpose. A list of the named elements
        // then has 2 rows, and one that counted up to the last name would have 3.
        values->m_elements[0].m_strName = QStringLiteral("x");
        values->m_elements[2].m_strName = QStringLiteral("z");
        // Fills the command's output buffer, which the sending test compares with the bytes the
        // device receives.
        target.BuildCommandText(*text);
        mgr.AddTarget(40, TARGET_UDP, &target);
    }
};

class Square : public CPreviewWidget
{
protected:
    void RenderPreview(QPainter& painter, const QRect& area) const override
    {
        // The square starts at the centre and runs right and down from it; it is not centred on
        // it.
        painter.fillRect(QRect(area.center(), QSize(10, 10)), Qt::red);
    }
};

} // namespace

class tst_DialogKit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colourButtonPaletteInFiveColumns();
    void leadingInt_data();
    void leadingInt();
    void sourceChainFollowsPicks();
    void commandSectionEditsCopyOnly_data();
    void commandSectionEditsCopyOnly();
    void testSendsOverLoopbackAndLeavesActiveFlag();
    void helpAndPreview();
    void fitterWidensCutFields_data();
    void fitterWidensCutFields();
    void fitterGivesRowsTheirHeightBesideWrappedText();
};

void tst_DialogKit::colourButtonPaletteInFiveColumns()
{
    // The palette has to consist of full rows, with no gap at the end of the last one.
    QCOMPARE(CColorButton::Presets().size() % CColorButton::kColumns, 0);
    CColorButton button;
    button.EnableAutomatic(QStringLiteral("Automatic"), vx::Rgb(1, 2, 3), true);
    button.SetColor(vx::Rgb(9, 9, 9));
    QSignalSpy chosen(&button, &CColorButton::colorChosen);
    // the seventh preset sits in row 1, column 1 of the palette
    const int pick = 6;
    bool opened = false;
    // The click below does not return until the palette closes, so the pick is put on a timer that
    // fires while the palette is open. Without it the test would wait there for a user.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        // Tells a palette that never appeared from one that was used. The comparisons in this
        // block would simply not run in the first case.
        opened = true;
        QList<QToolButton*> cells = popup->findChildren<QToolButton*>();
        // The preset cells are the palette's only tool buttons; "Automatic" is a push button and
        // does not disturb the count or the indices.
        QCOMPARE(cells.size(), CColorButton::Presets().size());
        // Both corners are mapped to the popup, so they can be compared even if the cells have
        // different parents. With 5 columns, index 6 is row 6 / 5 = 1 and column 6 % 5 = 1: level
        // with cell 1 in x and lower than cell 0 in y.
        const QPoint first = cells[0]->mapTo(popup, QPoint()), cell = cells[pick]->mapTo(popup, QPoint());
        QCOMPARE(cell.x(), cells[1]->mapTo(popup, QPoint()).x());
        QVERIFY(cell.y() > first.y());
        QVERIFY(popup->findChild<QPushButton*>(QStringLiteral("automatic")));
        cells[pick]->click();
    });
    button.click();
    QVERIFY(opened);
    // One pick gives one signal, and the button already shows the new colour.
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(button.Color(), CColorButton::Presets()[pick]);
    button.SetColor(0x123456);   // shown, not chosen
    QCOMPARE(chosen.size(), 1);
}

// The value is read from the front of the text and stops at the first character that is not part
// of a number: "12ab" gives 12, "ab12" gives 0. A number beyond 2147483647 is capped there and
// must not wrap round.
void tst_DialogKit::leadingInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "42" << 42;
    QTest::newRow("digits then letters") << "12ab" << 12;
    QTest::newRow("letters") << "ab12" << 0;
    QTest::newRow("negative") << "-7" << -7;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("too large is capped") << "99999999999" << int(INT32_MAX);
}

void tst_DialogKit::leadingInt()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(vx::LeadingInt(text), value);
}

// Three linked lists, where each pick refills the ones behind it. A has one element and B has
// three, so the number of elements shows whose list is on display.
void tst_DialogKit::sourceChainFollowsPicks()
{
    CUDPSource source;
    source.m_strName = QStringLiteral("S1");
    CUDPSourceSensorItem* a = source.AddSensor(0, QStringLiteral("A"));
    CUDPSourceSensorItem* b = source.AddSensor(0, QStringLiteral("B"));
    // The external id differs from the template's own id, so that mixing up the two would be
    // noticed.
    b->m_nExternalId = 77;
    for (int i = 0; i < 3; ++i)
        b->AddElement(i, QStringLiteral("e%1").arg(i));
    a->AddElement(0, QStringLiteral("only"));
    CDataSourceMgr mgr;
    mgr.AddSource(5, SOURCE_UDP, &source);
    // The lists are declared before the chain that holds their addresses, so the chain is
    // destroyed first.
    QComboBox s, t, e;
    CSourceChain chain(mgr, &s, &t, &e);
    // Loads stored ids: source 5, template B, element 2. The lists must then stand on row 0, row 1
    // and "e2".
    chain.Load(5, b->id, 2);
    QCOMPARE(s.currentIndex(), 0);
    QCOMPARE(t.currentText(), t.itemText(1));
    QCOMPARE(e.currentText(), QStringLiteral("e2"));
    QCOMPARE(chain.SensorExtId(), 77);

    t.setCurrentIndex(0);   // template A: its one element
    // Picking a row stores that template's id, not the row number.
    QCOMPARE(chain.SensorId(), a->id);
    QCOMPARE(e.count(), 1);
    e.setCurrentIndex(0);
    // The stored element was 2, which A does not have. After the pick it is 0.
    QCOMPARE(chain.Element(), 0);

    s.setCurrentIndex(-1);   // no source: the entry goes, the ids stay
    QCOMPARE(chain.Source(), nullptr);
    // Source() follows the list while SourceId() keeps what was loaded, so a stored binding is not
    // lost just because its source is absent from the list.
    QCOMPARE(chain.SourceId(), 5);
    QCOMPARE(t.count(), 0);
}

// Every row starts from command 501, value index 4 and custom mode. "No action" clears the command
// to 0 and the index to -1, picking a command or a data value sets the index to 0, and "custom"
// leaves both as they were.
void tst_DialogKit::commandSectionEditsCopyOnly_data()
{
    QTest::addColumn<int>("radio");
    QTest::addColumn<int>("list");   // 0: none, else the list a row is picked in
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("commandId");
    QTest::addColumn<int>("valueIndex");
    QTest::newRow("no action clears") << 520 << 0 << 0 << 0 << -1;
    QTest::newRow("command binds") << 521 << 1023 << 1 << 501 << 0;
    QTest::newRow("data value binds its first element") << 522 << 1024 << 2 << 502 << 0;
    QTest::newRow("custom") << 523 << 0 << 3 << 501 << 4;
}

// Loads the section from a window's copy, clicks one mode, picks a row where the mode has a list,
// and then compares both the copy and the enabled controls.
void tst_DialogKit::commandSectionEditsCopyOnly()
{
    QFETCH(int, radio);
    QFETCH(int, list);
    QFETCH(int, mode);
    QFETCH(int, commandId);
    QFETCH(int, valueIndex);
    Targets targets;
    COutputWindow copy;
    copy.m_nTargetId = 40;
    copy.SetTargetCommand(501, targets.text);
    copy.m_nValueIndex = 4;
    copy.m_nSendMode = SENDMODE_CUSTOM;
    SectionDialog d;
    CCommandSection section(d.dialog, copy, targets.mgr);
    section.Load();
    QCOMPARE(section.Target(), targets.mgr.FindById(40));
    // The copy does have command 501, but in custom mode the list shows no row for it.
    QCOMPARE(d.c<QComboBox>(1023)->currentIndex(), -1);   // only "Command" shows its command
    QVERIFY(d.c<QRadioButton>(523)->isChecked());

    d.c<QRadioButton>(radio)->click();
    // 0 stands for a mode without a list. Row 0 is enough for the others: it is 501 in the list of
    // text commands and 502 in the list of value commands.
    if (list)
        d.c<QComboBox>(list)->setCurrentIndex(0);
    QCOMPARE(copy.m_nSendMode, mode);
    QCOMPARE(copy.m_nCommandId, commandId);
    QCOMPARE(copy.m_nValueIndex, valueIndex);
    QVERIFY(d.c<QRadioButton>(radio)->isChecked());
    // Each mode opens its own input and closes those of the others. "Test..." needs any mode but
    // "no action".
    QCOMPARE(d.c<QComboBox>(1023)->isEnabled(), mode == 1);
    QCOMPARE(d.c<QComboBox>(1024)->isEnabled(), mode == 2);
    QCOMPARE(d.c<QLineEdit>(1029)->isEnabled(), mode == 3);
    QCOMPARE(d.c<QPushButton>(406)->isEnabled(), mode != 0);
    if (mode == 2)   // the named elements of the data-value command
        QCOMPARE(d.c<QComboBox>(1030)->count(), 2);
}

void tst_DialogKit::testSendsOverLoopbackAndLeavesActiveFlag()
{
    ScriptedUi ui;
    Targets targets;
    // Stops here when the device has no port, since the comparisons below would otherwise fail for
    // a reason unrelated to the section.
    QVERIFY(targets.device.Port() != 0);
    COutputWindow copy;
    copy.m_nTargetId = 40;
    copy.m_nSendMode = SENDMODE_COMMAND;
    copy.SetTargetCommand(501, targets.text);
    SectionDialog d(false);
    CCommandSection section(d.dialog, copy, targets.mgr);
    section.Load();
    ClickControl(d.dialog, "c406");
    // The bytes received must equal the buffer composed for the command, so what is sent is the
    // prepared message and not just its name.
    QCOMPARE(targets.device.Receive(), QByteArray(targets.text->m_outputBuffer));
    // A test send must not leave the command marked as active.
    QVERIFY(!targets.text->m_bActive);
    // The composed text is also written to the design output, where the user can read what was
    // sent.
    QVERIFY(ui.HasLine(vx::OUTPUT_DESIGN, targets.text->m_strComposed));

    // custom: the typed text goes out through the target's own window send
    d.c<QRadioButton>(523)->click();
    d.c<QLineEdit>(1029)->setText(QStringLiteral("HELLO"));
    ClickControl(d.dialog, "c406");
    QCOMPARE(targets.device.Receive(), QByteArray("HELLO"));
    // The typed text is stored in the copy as well as sent.
    QCOMPARE(copy.m_strCustomMessage, QStringLiteral("HELLO"));

    // no target: nothing goes out
    d.c<QComboBox>(1034)->setCurrentIndex(-1);
    // Clearing the target's row sets the id in the copy to 0.
    QCOMPARE(copy.m_nTargetId, 0);
    d.c<QRadioButton>(521)->click();
    ClickControl(d.dialog, "c406");
    // The mode is "Command" again, so the missing target alone is what keeps the click from
    // sending.
    QCOMPARE(targets.device.Poll(), QByteArray());
}

void tst_DialogKit::helpAndPreview()
{
    ScriptedUi ui;
    QPushButton help;
    vx::ConnectHelp(&help, QStringLiteral("vl_help_component_ow"));
    help.click();
    QCOMPARE(ui.OpenedUrls().size(), 1);
    // Only the end of the address is compared, the topic with ".php" added, so the place where the
    // help is kept may change.
    QVERIFY(ui.OpenedUrls().constFirst().endsWith(QStringLiteral("vl_help_component_ow.php")));

    Square preview;
    preview.resize(40, 30);
    // The widget is never shown: its size alone decides the size of the image.
    const QImage image = preview.Render();
    QCOMPARE(image.size(), QSize(40, 30));
    // For 40 x 30 the centre is (19, 14), so the square covers x 19 to 28 and y 14 to 23. The
    // point probed, (24, 19), lies inside it, and (2, 2) lies well outside.
    const QPoint centre = QRect(0, 0, 40, 30).center();
    QCOMPARE(image.pixelColor(centre + QPoint(5, 5)), QColor(Qt::red));
    QVERIFY(image.pixelColor(2, 2) != QColor(Qt::red));
}

// The last column tells whether the text is cut when the field is squeezed. The short and empty
// texts are there to show that a field with room to spare is not reported.
void tst_DialogKit::fitterWidensCutFields_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    const QString longText = QStringLiteral("Engine bay temperature, left side (degrees)");
    QTest::newRow("line edit, long text") << "edit" << longText << true;
    QTest::newRow("read-only edit, long text") << "read-only" << longText << true;
    QTest::newRow("line edit, short text") << "edit" << "12" << false;
    QTest::newRow("line edit, empty") << "edit" << "" << false;
    QTest::newRow("combo box, long entry") << "combo" << longText << true;
    QTest::newRow("combo box, short entry") << "combo" << "On" << false;
}

// A field narrower than its text is reported, and the dialog grows until the field
// shows its text whole.
void tst_DialogKit::fitterWidensCutFields()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, cut);
    QDialog dialog;
    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
    QWidget* field = nullptr;
    if (kind == QLatin1String("combo")) {
        auto* combo = new QComboBox;
        combo->addItem(text);
        field = combo;
    } else {
        auto* edit = new QLineEdit(text);
        edit->setReadOnly(kind == QLatin1String("read-only"));
        field = edit;
    }
    field->setObjectName(QStringLiteral("c1001"));
    // a field that its text does not size: a dialog laid out narrow cuts it
    field->setMinimumWidth(80);
    // With this policy the box's size hint does not depend on its entries. Otherwise the long
    // entry would widen the box by itself and there would be nothing to cut.
    if (auto* combo = qobject_cast<QComboBox*>(field))
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(field, 0, 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Shrinks the dialog to the least its layout asks for. Activating the layout then places the
    // field at once, so that it is measured narrow and not at its earlier width.
    dialog.resize(dialog.minimumSizeHint().width(), dialog.height());
    grid->activate();
    // Checked before fitting, in both directions: the long texts must be reported and the short
    // ones must not.
    QCOMPARE(!vx::CutTexts(dialog).isEmpty(), cut);
    if (cut)
        QVERIFY(vx::CutTexts(dialog).first().startsWith(QStringLiteral("c1001")));

    vx::FitToWords(dialog);
    // On failure the message lists the texts that are still cut.
    QVERIFY2(vx::CutTexts(dialog).isEmpty(), qPrintable(vx::CutTexts(dialog).join(QLatin1Char('\n'))));
    // Measures the field directly, so the test does not rest on the fitter's own report alone. The
    // text's width leaves out the frame, hence strictly wider.
    QVERIFY(field->width() > field->fontMetrics().horizontalAdvance(text));
    // The dialog has to grow along with the field, or the field's right end would lie outside it.
    QVERIFY(dialog.width() >= field->geometry().right());
}

// A wrapped text lets a dialog be lower than its layout needs at its width; the rows
// then lose the shortfall from the tallest box first, cutting its fields however
// far the dialog grows sideways. The fitter gives the dialog that height.
void tst_DialogKit::fitterGivesRowsTheirHeightBesideWrappedText()
{
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* fields = new QWidget;
    auto* grid = new QGridLayout(fields);
    // Six rows of fields make a box that suffers visibly when height is missing. Their names,
    // c1100 to c1105, let a report say which row is cut.
    for (int row = 0; row < 6; ++row) {
        grid->addWidget(new QLabel(QStringLiteral("Field %1:").arg(row)), row, 0);
        auto* edit = new QLineEdit(QStringLiteral("value %1").arg(row));
        edit->setObjectName(QStringLiteral("c%1").arg(1100 + row));
        grid->addWidget(edit, row, 1);
    }
    column->addWidget(fields);
    // a box whose height for its width is its list's preferred height, far above its least
    for (int list = 0; list < 2; ++list) {
        auto* box = new QGroupBox(QStringLiteral("List %1").arg(list));
        auto* inside = new QVBoxLayout(box);
        auto* hint = new QLabel(QStringLiteral("A hint long enough to wrap onto a second line in a narrow dialog."));
        // Wrapping makes the label's height depend on its width, and through it the height the
        // whole layout needs.
        hint->setWordWrap(true);
        inside->addWidget(hint);
        auto* items = new QListWidget;
        // The list may be squeezed to 40 pixels although it prefers much more. This gap is what
        // lets the dialog be lower than its layout wants.
        items->setMinimumHeight(40);
        inside->addWidget(items);
        column->addWidget(box);
    }
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Uses the least height the dialog allows at its present width, then places the rows at once.
    dialog.resize(dialog.width(), dialog.minimumHeight());
    column->activate();
    // Makes sure the scene is what the test needs. If the layout already had its height, fitting
    // would have nothing to do and the checks after it would pass without meaning.
    QVERIFY2(column->totalHeightForWidth(dialog.width()) > dialog.height(), "the layout must want more than it has");
    QVERIFY(!vx::CutTexts(dialog).isEmpty());

    vx::FitToWords(dialog);
    QVERIFY2(vx::CutTexts(dialog).isEmpty(), qPrintable(vx::CutTexts(dialog).join(QLatin1Char('\n'))));
    // Compares each field with Qt's own least height for it, independently of the fitter's report.
    for (const QLineEdit* edit : fields->findChildren<QLineEdit*>())
        QVERIFY(edit->height() >= edit->minimumSizeHint().height());
}

QTEST_MAIN(tst_DialogKit)
#include "tst_dialogkit.moc"
