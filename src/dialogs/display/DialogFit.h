#pragma once
// Dialogs that fit their words. Layouts and fixed sizes chosen at one font cut
// texts at another: a dialog grows (within the screen) until every label, button
// caption, spin box, line edit and combo box shows whole at the font in use. The application installs
// the fitter once; it fits each of our dialogs when it shows and when a wizard or
// tab page changes.

#include <QSize>
#include <QStringList>

class QObject;
class QWidget;

namespace vx {

// How much wider and taller the control must be to show its text whole (0, 0 when
// it fits, or for a control without text).
QSize TextDeficit(const QWidget& control);
// One line per shown control of the dialog whose text does not fit: its object
// name, class and text, and what it lacks.
QStringList CutTexts(const QWidget& dialog);
// Grows the dialog (at most to the screen's free area) until nothing is cut or
// growing helps no more.
void FitToWords(QWidget& dialog);
// Fits every dialog of ours (not the system's message boxes and choosers) when it
// shows and when one of its page stacks turns a page.
void InstallDialogFitter(QObject* application);

} // namespace vx
