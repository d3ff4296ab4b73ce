#pragma once
// The property dialogs of the input windows that have no dialog of their own
// elsewhere: the plain windows, pitch/roll and its extended form, the 3-D
// orientation and the stacked values (the ranged window's are in
// RangedWindowDialogs.h). Each dialog edits a settings record taken from the
// window (and, for the stack, pending renames and row edits); nothing reaches the
// window or the templates before OK, so Cancel leaves them exactly as they were.
//
// Their entries are those of PropertyDialogs.h; the caller applies the record.

#include "display/GaugeProperties.h"
#include "dialogs/display/DialogKit.h"
#include "model/ComboRows.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <map>

class CDataSourceVL;
class CFrameLinks;
class CUDPSourceSensorItem;
class CUDPSourceSensorItemElement;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class dlgInputWindow;
class dlgInputWindowPitchRoll;
class dlgAviationExt;
class dlgIMUProperties;
class dlgInputWindowStack;
class dlgStackItem;
} // namespace Ui

// One sensor channel of a dialog: its two lists, the record fields they fill and
// the template and element chosen in them.
struct SensorChannel
{
    QComboBox* sensors = nullptr;
    QComboBox* elements = nullptr;
    qint32* extId = nullptr;   // null: the channel keeps no external id
    qint32* itemId = nullptr;
    qint32* element = nullptr;
    CUDPSourceSensorItem* chosen = nullptr;
    CUDPSourceSensorItemElement* chosenElement = nullptr;
};

// What every input-window dialog shares: the record, the window, the source
// registry, the source list and the channels' lists.
class CInputWindowDialogBase : public QDialog
{
    Q_OBJECT
public:
    // The record starts as `settings` (the caller fills it from the window).
    CInputWindowDialogBase(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame, QWidget* parent);

    CGaugeProperties m_record;

protected:
    // Fills the source list, choosing the record's source; the chosen entry.
    CDataSourceVL* FillSources(QComboBox* list);
    // The channel's sensors of the chosen source, its id chosen; the template chosen.
    CUDPSourceSensorItem* FillSensors(SensorChannel& channel);
    // The chosen template's elements, the channel's element chosen.
    void FillElements(SensorChannel& channel);
    // A source chosen in the list: the entry and the record's source id (0 with none
    // when clearId).
    void SourceChosen(QComboBox* list, bool clearId);
    // A sensor chosen: with one, the channel takes it and its ids; the elements refill.
    void SensorChosen(SensorChannel& channel);
    // An element chosen: the channel's index (or `none` with no choice). With
    // takeLimits the record takes the element's minimum and maximum.
    bool ElementChosen(SensorChannel& channel, qint32 none, bool takeLimits);
    // Connects the channel's two lists to SensorChosen and ElementChosen.
    void ConnectChannel(SensorChannel& channel, qint32 none, bool takeLimits);
    // A check box that stores into the record's flag when clicked.
    void BindCheck(QCheckBox* box, bool& flag);
    // A colour button showing the field and storing into it when a colour is picked.
    void BindColour(CColorButton* button, COLORREF& field, bool automatic);
    // The record takes the chain's binding whenever it changes.
    void FollowChain(CSourceChain& chain);
    // An element chosen in the chain's element list: the record's index and, with
    // takeLimits, the element's minimum and maximum; then `after`.
    void FollowElement(CSourceChain& chain, QComboBox* elements, bool takeLimits, std::function<void()> after = {});
    void BindHelp(QPushButton* button, const QString& topic);
    void BindButtons(QPushButton* ok, QPushButton* cancel);

    CUDPGauge& m_window;
    CFrameLinks& m_frame;
    CDataSourceVL* m_pSource = nullptr;
    bool m_bFilling = false;   // lists being filled by code, not chosen by the user
};

class CdlgInputWindow : public CInputWindowDialogBase
{
    Q_OBJECT
public:
    CdlgInputWindow(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame, QWidget* parent = nullptr);
    ~CdlgInputWindow() override;

public Q_SLOTS:
    void accept() override;

private:
    void ShowLimits();
    Ui::dlgInputWindow* m_ui;
    CSourceChain* m_pChain;
};

// Sub-kind 0 (pitch and roll) and 1 (also heading, speed and altitude).
class CdlgInputWindowPitchRoll : public CInputWindowDialogBase
{
    Q_OBJECT
public:
    CdlgInputWindowPitchRoll(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame, QWidget* parent = nullptr);
    ~CdlgInputWindowPitchRoll() override;

    CUDPSourceSensorItem* PitchSensor() const { return m_channels[0].chosen; }
    CUDPSourceSensorItem* RollSensor() const { return m_channels[1].chosen; }

public Q_SLOTS:
    void accept() override;

private:
    void FillChannels();
    SensorChannel m_channels[5];
    QLineEdit* m_ids[5] = {};
    int m_nChannels = 2;
    Ui::dlgInputWindowPitchRoll* m_ui = nullptr;
    Ui::dlgAviationExt* m_uiExt = nullptr;
};

class CdlgIMUProperties : public CInputWindowDialogBase
{
    Q_OBJECT
public:
    CdlgIMUProperties(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame, QWidget* parent = nullptr);
    ~CdlgIMUProperties() override;

public Q_SLOTS:
    void accept() override;

private:
    void FillChannels();
    SensorChannel m_channels[3];
    QLineEdit* m_ids[3] = {};
    Ui::dlgIMUProperties* m_ui;
};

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
