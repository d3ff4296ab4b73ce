// The properties dialogs reached from the canvas, by element type.

#include "workspace/bvxlinkView.h"

void CbvxlinkView::DoProperties(int type)
{
    Q_UNUSED(type);   // the dialogs dispatch here as they arrive
}
