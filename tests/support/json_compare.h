#pragma once

#include <QString>
#include <QTest>

#include <nlohmann/json.hpp>

// QCOMPARE cannot take nlohmann values directly (Qt's qfloat16 overloads get in the way of
// their conversions): compare their compact texts, which also shows both on failure. Plain
// nlohmann, so that the simulator's own tests, which never link the client, use it too.
#define JCOMPARE(actual, expected)                                                                     \
    QCOMPARE(QString::fromStdString(::nlohmann::ordered_json(actual).dump()),                           \
             QString::fromStdString(::nlohmann::ordered_json(expected).dump()))
