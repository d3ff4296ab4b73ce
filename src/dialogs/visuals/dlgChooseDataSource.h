#pragma once
// "Data Source": binds a custom gauge to one element of one sensor template of one
// data source, and can make a new template or element on the way. The dialog edits
// the binding it is given only when OK is pressed; templates and elements made with
// "Add..." stay in their source either way.

#include <QDialog>
#include <functional>

class CDataSourceMgr;
class CDataSourceVL;
class CMainFrameCore;
class CUDPSourceSensorItem;
class CUDPSourceSensorItemElement;

namespace Ui {
class dlgChooseDataSource;
}

// What a gauge shows: source registry id, template id, element index.
struct GaugeBinding
{
    qint32 sourceId = 0;
    qint32 sensorId = 0;
    qint32 element = 0;
    bool operator==(const GaugeBinding&) const = default;
};

class CdlgChooseDataSource : public QDialog
{
    Q_OBJECT
public:
    // binding: written on OK; null when there is no gauge (OK then writes nothing).
    CdlgChooseDataSource(CMainFrameCore& core, GaugeBinding* binding, QWidget* parent = nullptr);
    ~CdlgChooseDataSource() override;

    GaugeBinding Chosen() const { return m_chosen; }
    CDataSourceVL* SourceEntry() const { return m_pSource; }
    CUDPSourceSensorItem* Sensor() const { return m_pSensor; }
    CUDPSourceSensorItemElement* Element() const { return m_pElement; }

    // The two "Add..." steps: a new template of the source (null when cancelled) and
    // a new element of the template (null when cancelled or full). By default they
    // ask the user with the sensor and element dialogs; tests script them.
    std::function<CUDPSourceSensorItem*(CDataSourceVL*)> m_addSensor;
    std::function<CUDPSourceSensorItemElement*(CUDPSourceSensorItem*)> m_addElement;

public Q_SLOTS:
    void accept() override;

private:
    void FillSensorCombo();
    void FillElementCombo();
    void UpdateEnables();
    void OnSource(int row);
    void OnSensor(int row);
    void OnElement(int row);
    void AddSensor();
    void AddElement();
    CUDPSourceSensorItem* AskNewSensor(CDataSourceVL* entry);
    CUDPSourceSensorItemElement* AskNewElement(CUDPSourceSensorItem* sensor);

    CMainFrameCore& m_core;
    CDataSourceMgr& m_sources;
    GaugeBinding* m_pBinding;
    GaugeBinding m_chosen;
    CDataSourceVL* m_pSource = nullptr;
    CUDPSourceSensorItem* m_pSensor = nullptr;
    CUDPSourceSensorItemElement* m_pElement = nullptr;
    Ui::dlgChooseDataSource* m_ui;
};
