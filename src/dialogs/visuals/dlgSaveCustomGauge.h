#pragma once
// "Save Custom Gauge to Gallery": the name and optional description a component
// is saved under. The dialog itself writes nothing.

#include <QDialog>

namespace Ui {
class dlgSaveCustomGauge;
}

class CdlgSaveCustomGauge : public QDialog
{
    Q_OBJECT
public:
    // name and description are proposed in the boxes.
    explicit CdlgSaveCustomGauge(const QString& name = QString(), const QString& description = QString(),
                                 QWidget* parent = nullptr);
    ~CdlgSaveCustomGauge() override;

    QString Name() const { return m_strName; }
    QString Description() const { return m_strDescription; }

public Q_SLOTS:
    // An empty name is refused with a message and the dialog stays open.
    void accept() override;

private:
    QString m_strName;
    QString m_strDescription;
    Ui::dlgSaveCustomGauge* m_ui;
};
