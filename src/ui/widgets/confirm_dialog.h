#pragma once

#include <QIcon>
#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

namespace velmora {

struct ConfirmDialogOptions {
    bool barrierDismissible = true;
    QString cancelText;  // empty: "لغو"
    QString confirmText; // empty: "تأیید"
    QIcon icon;          // null: the rounded amber warning
    bool showCancel = true;
    // The confirm button filled in red instead of the primary style: a deletion asked so.
    bool destructive = false;
};

// The confirmation dialog every screen asks with.
class ConfirmDialog final {
public:
    // Opens the dialog over the window of `context` and resumes with true when the user
    // confirmed, false when they cancelled or dismissed it in any way (Esc, a press
    // outside, the window closing) or when the context is gone.
    static QCoro::Task<bool> show(QWidget *context, QString message, QString title, ConfirmDialogOptions options = {});
};

} // namespace velmora
