#pragma once
// RECT as a column of data-driven tests, declared once for every test file of a program.

#include "platform/Geometry.h"

#include <QMetaType>

Q_DECLARE_METATYPE(RECT)
