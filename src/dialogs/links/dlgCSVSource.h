#pragma once
// "CSV Data Source Properties": name, description, the file, looping, the header
// row and the pacing of a CSV source. It edits a copy of the settings; the caller
// creates or changes the source from them after OK.

#include "document/LifecycleSettings.h"

#include <QDialog>

namespace Ui {
class dlgCSVSource;
} // namespace Ui

class CdlgCSVSource : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMinRate = 1;
    static constexpr int kMaxRate = 400;
    static constexpr int kMaxTimeColumn = 50;

    explicit CdlgCSVSource(const CsvSourceSettings& settings, QWidget* parent = nullptr);
    ~CdlgCSVSource() override;

    const CsvSourceSettings& Settings() const { return m_settings; }

    // Whether the replay can read the file at the path: an empty path passes (the
    // file is chosen later); else the file, or one of its name in the current folder.
    static bool IsReadableCsv(const QString& path);

public Q_SLOTS:
    void accept() override;

private:
    void Refresh();
    void Browse();
    // "Rows in Data File" and "Values Per Row" of the chosen file.
    void ShowFileShape();

    CsvSourceSettings m_settings;
    Ui::dlgCSVSource* m_ui;
};
