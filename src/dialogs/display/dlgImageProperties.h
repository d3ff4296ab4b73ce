#pragma once
// The property dialog of image graphics: the picture file and the name.

#include <QDialog>
#include <QString>

namespace Ui {
class dlgImageProperties;
} // namespace Ui

class CdlgImageProperties : public QDialog
{
    Q_OBJECT
public:
    // The picture shown first is the current one (path, file title, extension).
    CdlgImageProperties(const QString& path, const QString& title, const QString& extension, const QString& name,
                        QWidget* parent = nullptr);
    ~CdlgImageProperties() override;

    QString m_strName;
    QString m_strPath;
    QString m_strTitle;
    QString m_strExtension;

public Q_SLOTS:
    void accept() override;

private:
    Ui::dlgImageProperties* m_ui;
};
