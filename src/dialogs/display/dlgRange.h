#pragma once
// One range of the ranged-value window: name, colours and bounds.

#include "display/GaugeThresholds.h"

#include <QDialog>

namespace Ui {
class dlgRange;
} // namespace Ui

class CdlgRange : public QDialog
{
    Q_OBJECT
public:
    // Edits a copy of the range; the caller copies it back after OK.
    explicit CdlgRange(const CRange& range, QWidget* parent = nullptr);
    ~CdlgRange() override;
    CRange m_range;

public Q_SLOTS:
    void accept() override;

private:
    Ui::dlgRange* m_ui;
};
