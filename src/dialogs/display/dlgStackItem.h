#pragma once
// One row of the stacked-values window: its name, companion id, units and flags.

#include <QDialog>
#include <QString>

namespace Ui {
class dlgStackItem;
} // namespace Ui

// What the stack item dialog edits of one row.
struct StackRowSettings
{
    qint32 companionId = 0;
    bool showCompanionId = true;
    bool showCompanionName = false;
    bool showUnits = false;
    QString units;
};

class CdlgStackItem : public QDialog
{
    Q_OBJECT
public:
    // row: whether the settings come from (and go to) a row; without one only the
    // name counts.
    CdlgStackItem(const QString& elementName, const StackRowSettings& settings, QWidget* parent = nullptr);
    ~CdlgStackItem() override;

    QString m_strName;
    StackRowSettings m_settings;

public Q_SLOTS:
    void accept() override;

private:
    Ui::dlgStackItem* m_ui;
};
