// Registry rows in a combo box.

#include "workspace/ComboFill.h"

#include <QComboBox>
#include <QtTest>

// Checks that filling a combo box replaces its old entries, selects the requested row and returns
// that row's pointer, and that having no choice or no combo yields null.
class TestComboFill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsAndChoice();
};

void TestComboFill::rowsAndChoice()
{
    int a = 0;
    int b = 0;
    QComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    ComboRows rows;
    rows.rows = {{QStringLiteral("UDP: Bench"), &a}, {QStringLiteral("CSV: Run1"), &b}};
    rows.selected = 1;
    QCOMPARE(FillComboBox(&combo, rows), static_cast<void*>(&b));
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), QStringLiteral("UDP: Bench"));
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(ComboItem(&combo, 0), static_cast<void*>(&a));
    // Two rows were filled, so index 2 is one past the end and must read as null.
    QVERIFY(!ComboItem(&combo, 2));

    rows.selected = -1;
    QVERIFY(!FillComboBox(&combo, rows));
    QCOMPARE(combo.currentIndex(), -1);
    QVERIFY(!FillComboBox(nullptr, rows));
}

QTEST_MAIN(TestComboFill)
#include "tst_combofill.moc"
