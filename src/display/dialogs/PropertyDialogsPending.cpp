// Entries whose dialogs are still to come: each says so and changes nothing. An
// entry leaves this file when its dialog arrives.

#include "display/dialogs/PropertyDialogs.h"

#include "platform/UiServices.h"

namespace {

// Shows the message, then hands back the false that every entry returns as its own result.
bool NotAvailable()
{
    vx::MessageBox(QStringLiteral("not available"), vx::MB_OK | vx::MB_ICONINFORMATION);
    return false;
}

} // namespace

// The parameters are unnamed because none is read, so the window and its properties come back as
// they were passed.
bool EditInputWindowProperties(QWidget*, CMainFrameCore&, CUDPGauge&, CGaugeProperties&)
{
    return NotAvailable();
}

bool EditStackWindowProperties(QWidget*, CMainFrameCore&, CUDPGauge&, CGaugeProperties&)
{
    return NotAvailable();
}

bool EditPitchRollProperties(QWidget*, CMainFrameCore&, CUDPGauge&, CGaugeProperties&)
{
    return NotAvailable();
}

bool EditOrientationProperties(QWidget*, CMainFrameCore&, CUDPGauge&, CGaugeProperties&)
{
    return NotAvailable();
}

// The bool reference is not written either: a caller reading it afterwards sees its own starting
// value, so it must be set before the call.
bool EditRangedWindowProperties(QWidget*, CMainFrameCore&, CUDPGauge&, CGaugeProperties&, CGaugeThreshold&, bool&)
{
    return NotAvailable();
}

bool EditGraphicProperties(QWidget*, CMainFrameCore&, CGraphic&, QString&)
{
    return NotAvailable();
}

bool EditGraphicTextProperties(QWidget*, CMainFrameCore&, CGraphic&, QString&)
{
    return NotAvailable();
}

// The picture choice and the string keep whatever the caller put in them.
bool EditImageProperties(QWidget*, CMainFrameCore&, CGraphic&, PictureChoice&, QString&)
{
    return NotAvailable();
}
