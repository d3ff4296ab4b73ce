#pragma once
// The stacked-values window's property dialog. Renames of elements and edits of
// rows wait in the dialog until OK.

#include "dialogs/display/InputWindowDialogBase.h"
#include "dialogs/display/dlgStackItem.h"

#include <map>

namespace Ui {
class dlgInputWindowStack;
} // namespace Ui

class CdlgInputWindowStack : public CInputWindowDialogBase
{
    Q_OBJECT
public:
    CdlgInputWindowStack(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame, QWidget* parent = nullptr);
    ~CdlgInputWindowStack() override;

    // A value line as the list shows it.
    QString ValueLine(int index) const;
    // Writes the accepted renames into the templates and the row edits into the
    // window's rows (by element), under the model lock.
    void ApplyRowEdits();
    CUDPSourceSensorItem* Sensor() const { return m_pChain->Sensor(); }
    // The rows' settings by element, pending edits over the window's own rows.
    std::map<int, StackRowSettings> RowSettings() const;

public Q_SLOTS:
    void accept() override;

private:
    void FillValues();
    void EditValue(int row);

    CUDPSourceSensorItemElement* m_pElement = nullptr;
    std::map<CUDPSourceSensorItemElement*, QString> m_renames;
    std::map<int, StackRowSettings> m_rowEdits;   // by element, the window's rows only
    Ui::dlgInputWindowStack* m_ui;
    CSourceChain* m_pChain;
};

// A stack window's rows are made anew when it subscribes again: what they carry
// (companion ids, suffixes, flags) is kept by element before and put back after,
// when the window stays on the same template.
struct StackRowsKept
{
    CUDPSourceSensorItem* item = nullptr;
    std::map<int, StackRowSettings> rows;
};
StackRowsKept KeepStackRows(const CUDPGauge& window);
void RestoreStackRows(CUDPGauge& window, const StackRowsKept& kept);
