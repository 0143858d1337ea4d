#pragma once

// Small widgets and style helpers the shell's sidebar, app bar and cards share.

#include <QLabel>
#include <QRgb>
#include <QString>

class QColor;
class QFrame;
class QResizeEvent;

namespace velmora::shell_ui {

QString rgba(QColor c);
QString shellHex(QRgb c);

// Children of a tap area let presses through to it.
void passThrough(QWidget *w);

QLabel *shellIcon(const char *name, QRgb colour, int size);
QLabel *textLabel(const QString &text, int size, int weight, QRgb colour);
QFrame *divider();
// A card's two lines, one above the other, letting presses through to the card.
QWidget *cardTexts(QLabel *title, QLabel *second);
// The navigation list in a borderless, see-through scroll area that scrolls only up and down.
QWidget *navigationScroll(QWidget *list);

// Text cut with an ellipsis at its end, whatever width its column gets.
class ElidedLabel final : public QLabel {
public:
    ElidedLabel(const QString &text, int size, int weight, QRgb colour);
    [[nodiscard]] QString fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QString _full;
};

} // namespace velmora::shell_ui
