#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// Weekdays as the owner API numbers them: 0 Sunday .. 6 Saturday. Times are "HH:MM" texts
// in Latin digits and are compared as texts, which orders them correctly only because
// every hour has two digits (see StoreScheduleModel).
struct StoreScheduleInterval {
    static inline const QString kProviderStore = QStringLiteral("store");
    static inline const QString kProviderPlatform = QStringLiteral("platform");

    QString startTime;
    QString endTime;
    bool endsNextDay = false;
    // Who delivers during the shift; shown, never changed by the owner.
    QString deliveryProvider = kProviderStore;

    [[nodiscard]] StoreScheduleInterval copyWith(std::optional<QString> startTime = std::nullopt,
                                                 std::optional<QString> endTime = std::nullopt,
                                                 std::optional<bool> endsNextDay = std::nullopt) const;

    friend bool operator==(const StoreScheduleInterval &, const StoreScheduleInterval &) = default;
};

struct StoreScheduleDay {
    int weekday = 0;
    bool isClosed = false;
    QList<StoreScheduleInterval> intervals;

    [[nodiscard]] StoreScheduleDay copyWith(std::optional<bool> isClosed = std::nullopt,
                                            std::optional<QList<StoreScheduleInterval>> intervals = std::nullopt) const;

    friend bool operator==(const StoreScheduleDay &, const StoreScheduleDay &) = default;
};

// A closed calendar day.
struct StoreScheduleException {
    QDateTime date;
    QString dateJalali; // as the server wrote it
    std::optional<QString> reason;

    friend bool operator==(const StoreScheduleException &, const StoreScheduleException &) = default;
};

// A store's weekly schedule. The holder keeps it behind a shared pointer and compares
// states by that pointer: a schedule counts as changed only when it was replaced.
struct StoreSchedule {
    static constexpr int kDefaultMaxIntervalsPerDay = 5;

    bool isConfigured = false;
    bool isActive = false;
    bool canSellerManage = true;
    int maxIntervalsPerDay = kDefaultMaxIntervalsPerDay;
    QList<StoreScheduleDay> days;
    QList<StoreScheduleException> exceptions;

    [[nodiscard]] StoreSchedule copyWith(std::optional<QList<StoreScheduleDay>> days = std::nullopt,
                                         std::optional<QList<StoreScheduleException>> exceptions = std::nullopt,
                                         std::optional<bool> isActive = std::nullopt) const;

    // The held day of a weekday, or null.
    [[nodiscard]] const StoreScheduleDay *day(int weekday) const;
};

using StoreScheduleRef = std::shared_ptr<const StoreSchedule>;

// The shift a new or re-opened day starts with, and the one "add shift" appends.
[[nodiscard]] StoreScheduleInterval defaultDayInterval();
[[nodiscard]] StoreScheduleInterval defaultAddedInterval();

} // namespace velmora
