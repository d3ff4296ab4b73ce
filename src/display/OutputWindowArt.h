#pragma once
// What output windows draw with: three fonts of the view's font set and four
// picture strips of the renderer. A strip holds square cells side by side; a
// strip that is missing draws a plain stand-in, so a window still shows its state.

#include <QFont>
#include <QImage>

struct OutputWindowArt
{
    static constexpr int kIconUnlinked = 47;
    static constexpr int kIconLinked = 50;
    static constexpr int kSwitchZero = 13;
    static constexpr int kSwitchNonZero = 14;

    QFont annotationFont;   // 12 pixels, normal
    QFont heavyFont;        // 14 pixels, weight 900: buttons, markers, switches, sliders
    QFont titleFont;        // 18 pixels, bold: titles, image-button text
    QImage statusIcons;     // 16 x 16 cells
    QImage switchImages;    // 128 x 128 cells
    QImage bigPad;          // 256 x 256 cells, index = the pressed direction
    QImage smallPad;        // 128 x 128 cells

    // The fonts at their sizes, no strips.
    static OutputWindowArt Default();
};
