#pragma once
// The rules the input-window and graphic dialogs check before they accept: plain
// functions, so the rules are tested without a dialog.

#include <QString>

class CGaugeThreshold;

namespace PropertyChecks {

// The refusal of a range whose minimum is not below its maximum.
extern const QString kRangeMessage;
// Values closer than this to an existing threshold are not added.
constexpr double kThresholdCloseness = 9.999999747378752e-05;

// True when min lies below max (NaN refuses).
bool IsValidRange(double min, double max);
// True when a threshold of the set lies closer than kThresholdCloseness to value.
bool IsThresholdTooClose(const CGaugeThreshold& set, double value);

// The text size typed into the text dialog: taken when 6..200, else the old one stays.
int TypedTextSize(const QString& typed, int current);
// One up-down step of the text size: a negative step grows it (at most 200), any
// other shrinks it (at least 6).
int SteppedTextSize(int current, int step);
// An outline width the shape dialog applies: 0..10 (wider ones leave the old width).
bool IsAppliedLineWidth(int width);

// The image dialog's OK is offered once the typed path is longer than 5 characters.
bool IsImagePathLongEnough(const QString& path);
// The file title (name without its extension) and extension (without its dot) of a path.
void SplitImagePath(const QString& path, QString& title, QString& extension);

} // namespace PropertyChecks
