#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace velmora {

// The host's order banner: a small frameless window that stays on top of the others and
// takes no focus, so it never pulls the owner out of what they are typing. Right to left;
// title, store name and body as plain text. A click anywhere but the close control is a
// click on the order.
class OrderBannerWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderBannerWindow)
public:
    explicit OrderBannerWindow(QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &storeName, const QString &body);

Q_SIGNALS:
    void clicked();
    void closeRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *_title = nullptr;
    QLabel *_storeName = nullptr;
    QLabel *_body = nullptr;
    QToolButton *_close = nullptr;
};

} // namespace velmora
