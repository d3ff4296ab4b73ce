/*
 * Shows the version in a dialog and lets callers read it back.
 */
#pragma once

#include <QDialog>

class QLineEdit;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    QString VersionText() const;

private:
    QLineEdit* m_editVersion;
};
