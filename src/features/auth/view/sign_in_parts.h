#pragma once

#include "features/auth/bloc/auth_state.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace velmora {

class AuthFab;
struct AppTextStyle;

// The picture and the prompt at the top of a sign-in screen's column, centred, one under the
// other ("<prefix>-picture", "<prefix>-prompt").
void addSignInHeading(QVBoxLayout *column, const QString &prefix, const QString &picture, QSize pictureSize,
                      const QString &prompt, const AppTextStyle &style);

// Takes the holder's state into a sign-in screen: false when it is the one taken before; else
// `taken` becomes it, the button shows its ring while a request runs and a failure's message
// shows in a bar. What a success leads to is the screen's own.
[[nodiscard]] bool takeSignInState(QWidget *screen, AuthFab *fab, const AuthState &state, AuthState &taken);

enum class DigitFieldKind { phoneNumber, code };

// The number and code fields share one look: a fixed box with the label above, Latin
// digits only, centred and read left to right. A phone number field also cleans a pasted
// number as the program's other phone fields do.
[[nodiscard]] QWidget *makeDigitField(const QString &label, int width, int height, int maxLength,
                                      const QString &objectName, QLineEdit **edit, DigitFieldKind kind);

// Gives `field` the keyboard focus once its screen is on screen: a screen shown by the
// router finds the focus wherever the previous one left it, or nowhere, when the widget
// that held it (such as a message bar's button) is gone.
void focusWhenShown(QLineEdit *field);

// Keeps the round action button in the bottom corner at the end of the line, and above
// a message bar while one shows, so that the bar never covers it; it follows the page's
// size by itself.
class FabPlacer final : public QObject {
    Q_OBJECT
public:
    FabPlacer(QWidget *fab, QWidget *page);

    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _watchHost();

    QPointer<QWidget> _fab;
    QPointer<QWidget> _page;
    QPointer<QWidget> _host;
};

} // namespace velmora
