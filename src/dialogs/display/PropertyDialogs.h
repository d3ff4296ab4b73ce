#pragma once
// One entry per property dialog of the placed elements; the view's properties
// dispatch (workspace/ViewProperties.cpp) calls them. Each shows its dialog modally
// over `parent` and works only on what it is given: the caller hands in a working
// copy (output windows: COutputWindow::CopyFrom) or a settings record (input
// windows: CUDPGauge::ExchangeSettings), and applies it, with the subscriptions,
// only when the entry returns true (OK). Cancel leaves element, template and
// commands as they were. `core` gives the source and target registries and the
// system model.

#include "document/PropertiesApply.h"

#include <QString>

class CGaugeProperties;
class CGaugeThreshold;
class CGraphic;
class CMainFrameCore;
class COutputWindow;
class CUDPGauge;
class QWidget;

using PictureChoice = props::PictureChoice;
using SensorBinding = props::SensorBinding;

// ---- Input windows: `settings` is filled from the window by the caller; the
// dialog's binding is left in settings (m_nSourceId, m_nSensorItemId, m_nElement
// and the channel bindings).
// Kinds 0 to 5 and 28.
bool EditInputWindowProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings);
// Kind 6.
bool EditStackWindowProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings);
// Kind 7 (sub-kind 0 pitch/roll, 1 extended).
bool EditPitchRollProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings);
// Kind 8.
bool EditOrientationProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings);
// Kind 9: `thresholds` and `transparent` are working copies too.
bool EditRangedWindowProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings,
                                CGaugeThreshold& thresholds, bool& transparent);

// ---- Graphics: the dialog writes the graphic only on OK; `name` is the name
// handed over and taken back.
// Kinds 0 and 1 (rectangle, ellipse).
bool EditGraphicProperties(QWidget* parent, CMainFrameCore& core, CGraphic& graphic, QString& name);
// Kind 2.
bool EditGraphicTextProperties(QWidget* parent, CMainFrameCore& core, CGraphic& graphic, QString& name);
// Kind 3: `picture` starts as the current picture; the caller loads the chosen one.
bool EditImageProperties(QWidget* parent, CMainFrameCore& core, CGraphic& graphic, PictureChoice& picture,
                         QString& name);

// ---- Output windows: `copy` is the working copy.
// Kinds 0, 1, 2.
bool EditOutputWindowProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& copy);
// Kind 3.
bool EditFourWayProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& copy);
// Kind 5: `binding` is filled from the window by the caller.
bool EditSwitchProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& copy, SensorBinding& binding);
// Kind 6: `up` and `down` start as the image button's faces.
bool EditImageButtonProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& copy, PictureChoice& up,
                               PictureChoice& down);
// Kind 8.
bool EditSliderProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& copy);
// Kind 200: title and marker text are written into the window on OK.
bool EditDataMarkerProperties(QWidget* parent, COutputWindow& window);
