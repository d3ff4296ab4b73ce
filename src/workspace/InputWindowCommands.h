#pragma once
// The "Sensor Data Windows" ribbon category and the "Input Window Properties" menu.

#include <QImage>
#include <QList>

class CMainFrame;
class CRibbonGallery;

void RegisterInputWindowCommands(CMainFrame& frame);

// The pictures the two circle gauge galleries offer, `size` pixels square: the dial
// faces of the bordered dial or of the other dials, and the bezels (each on a face,
// as the bordered dial shows it). Index i is face or border image i.
const QList<QImage>& CircleFacePictures(bool bordered, int size);
const QList<QImage>& CircleBorderPictures(int size);

// The background gallery holds the faces of one face style: "Bordered" for style 0,
// "Non-Bordered" for any other.
void FillCircleFaceGallery(CRibbonGallery& gallery, int faceStyle);
// The gallery shows item `index` as selected and its picture on the button; an
// index it does not hold leaves the button's picture as it is.
void ShowGalleryItem(CRibbonGallery& gallery, int index, const QList<QImage>& buttonPictures);
