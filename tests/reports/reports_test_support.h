#pragma once

// Shared pieces of the reports tests: the owner API client against an in-process simulator,
// signed in as the seed owner (store 101 active), and small readers of its request log.

#include "support/sim_fixture.h"

#include <QUrlQuery>

namespace reports_test {

using namespace velmora;

inline const QString kSettlementPath = QStringLiteral("/api/owner/v4/settlement");
inline const QString kSummaryPath = QStringLiteral("/api/owner/v4/settlement/summary");
inline const QString kDashboardPath = QStringLiteral("/api/owner/v4/dashboard");

inline QString detailPath(qint64 id) { return kSettlementPath + u'/' + QString::number(id); }
inline QString pdfPath(qint64 id) { return detailPath(id) + QStringLiteral("/pdf"); }

struct ReportsFixture : SimFixture {
    ReportsFixture() { signIn(); }

    // A query value of a logged request as the server decodes it.
    [[nodiscard]] static QString decoded(const owner_sim::LoggedRequest &r, const QString &name)
    {
        return QUrlQuery(r.query).queryItemValue(name, QUrl::FullyDecoded);
    }
};

} // namespace reports_test
