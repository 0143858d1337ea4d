#pragma once

#include "core/json/json.h"

#include <QTest>

// QCOMPARE cannot take nlohmann values directly (Qt's qfloat16 overloads get in the way of
// their conversions): compare their compact texts, which also shows both on failure.
#define JCOMPARE(actual, expected)                                                                     \
    QCOMPARE(QString::fromStdString(::velmora::Json(actual).dump()),                                    \
             QString::fromStdString(::velmora::Json(expected).dump()))
