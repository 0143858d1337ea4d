/*
 * Turns a JSON page into typed items and counters. fromJson hands each entry of the "data" list to
 * the caller's parser in order, then reads "meta" through counter(). An absent or null part leaves
 * its fields empty, while a part of the wrong type throws.
 */
#pragma once

#include "core/json/json_readers.h"

#include <QList>

#include <optional>
#include <stdexcept>

namespace velmora {

// One page of items with the server's counters. Built inside a repository's parse
// function: a malformed page throws, which the result turns into the parse failure.
template <typename T>
struct PaginatedResponse {
    QList<T> data;
    std::optional<qint64> currentPage;
    std::optional<qint64> lastPage;
    std::optional<qint64> total;

    bool operator==(const PaginatedResponse &) const = default;

    template <typename ParseItem>
    [[nodiscard]] static PaginatedResponse fromJson(const Json &json, ParseItem &&parseItem)
    {
        PaginatedResponse page;
        const Json *items = member(objectValue(json, "page"), "data");
        if (items && !items->is_null()) {
            if (!items->is_array())
                throw std::runtime_error("page data is not a list");
            // The page is still local here, so one item whose parser throws discards those already
            // read: the caller gets no partial list.
            for (const Json &item : *items)
                page.data.append(parseItem(item));
        }
        const Json *meta = member(json, "meta");
        if (meta && !meta->is_null()) {
            if (!meta->is_object())
                throw std::runtime_error("page meta is not an object");
            page.currentPage = counter(*meta, "current_page");
            page.lastPage = counter(*meta, "last_page");
            page.total = counter(*meta, "total");
        }
        return page;
    }

private:
    static std::optional<qint64> counter(const Json &meta, const char *key)
    {
        const Json *value = member(meta, key);
        if (!value || value->is_null())
            return std::nullopt;
        // A count sent as 15 passes; 15.0 or "15" throws rather than being converted.
        if (!value->is_number_integer())
            throw std::runtime_error(std::string("page counter is not an integer: ") + key);
        return value->get<qint64>();
    }
};

} // namespace velmora
