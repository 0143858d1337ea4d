#pragma once

#include <QRegularExpression>
#include <QString>

namespace printing_test {

// The file cups-pdf writes for a job of the private print server (cups-run.sh): the job's
// title with an extension of up to three letters left off, "-job_" and the job's number, or
// a pattern for any number when `job` is "*".
inline QString cupsPdfFile(QString title, const QString &job)
{
    static const QRegularExpression extension(QStringLiteral(R"((?<=.)\.[^./\\]{1,3}$)"));
    title.remove(extension);
    return title + QStringLiteral("-job_") + job + QStringLiteral(".pdf");
}

} // namespace printing_test
