#pragma once

#include <QString>
#include <QWidget>

namespace velmora {

// The screen left when start-up failed: a plain right-to-left window, independent of the
// program's theme, routes and services, that shows what went wrong so the owner can send
// it to support. It has no buttons; closing it ends the program. Making it puts the
// toolkit's own look back (usePlainLook): no program style sheet, palette or font.
class StartupFailureApp final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupFailureApp)
public:
    explicit StartupFailureApp(QString errorText, QWidget *parent = nullptr);

    [[nodiscard]] const QString &errorText() const { return _errorText; }

    static constexpr int kBodyMaxWidth = 520;
    static constexpr int kPadding = 24;
    static constexpr int kIconSize = 56;

private:
    QString _errorText;
};

// Replaces whatever window is showing with the failure screen (other top-level windows are
// hidden, not destroyed: their owners may still hold them). The window deletes itself when
// closed.
StartupFailureApp *showStartupFailure(const QString &errorText);

} // namespace velmora
