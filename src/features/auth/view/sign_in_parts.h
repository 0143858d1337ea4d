#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;
class QWidget;

namespace velmora {

// The number and code fields share one look: a fixed box with the label above, Latin
// digits only, centred and read left to right.
[[nodiscard]] QWidget *makeDigitField(const QString &label, int width, int height, int maxLength,
                                      const QString &objectName, QLineEdit **edit);

// Gives `field` the keyboard focus once its screen is on screen: a screen shown by the
// router finds the focus wherever the previous one left it, or nowhere, when the widget
// that held it (such as a message bar's button) is gone.
void focusWhenShown(QLineEdit *field);

// Keeps the round action button in the bottom corner at the end of the line, and above
// a message bar while one shows, so that the bar never covers it.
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
