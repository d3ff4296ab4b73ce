/*
 * Answers yes-or-no and clamping questions for the property dialogs from the arguments alone,
 * keeping no state and showing no message, so a refusal is left to the caller.
 */
#include "dialogs/display/PropertyChecks.h"

#include "display/GaugeThresholds.h"
#include "platform/Numbers.h"

#include <QFileInfo>
#include <cmath>

namespace PropertyChecks {

const QString kRangeMessage = QStringLiteral(
    "The min and max range values are not valid. The max must be greater than the min value. Please modify. "
    "Suggested values are 0 as min and 1000 as max.");

bool IsValidRange(double min, double max)
{
    return min < max;
}

bool IsThresholdTooClose(const CGaugeThreshold& set, double value)
{
    for (const CThreshold* t : set.m_thresholds.Items<CThreshold>()) {
        const double d = t->m_dValue - value;
        // The root of the square is the distance without its sign, so a neighbour on either side
        // counts: 5.0 against 5.00005 is too close.
        if (std::sqrt(d * d) < kThresholdCloseness)
            return true;
    }
    return false;
}

int TypedTextSize(const QString& typed, int current)
{
    const int size = vx::ToInt(typed);
    return size >= 6 && size <= 200 ? size : current;
}

int SteppedTextSize(int current, int step)
{
    // The step's sign alone matters: -5 turns 12 into 13.
    return step < 0 ? qMin(current + 1, 200) : qMax(current - 1, 6);
}

bool IsAppliedLineWidth(int width)
{
    return width >= 0 && width <= 10;
}

bool IsImagePathLongEnough(const QString& path)
{
    return path.size() > 5;
}

void SplitImagePath(const QString& path, QString& title, QString& extension)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The last dot splits, so "a.b.png" gives "a.b" and "png".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    title = dot < 0 ? name : name.left(dot);
    extension = dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace PropertyChecks
