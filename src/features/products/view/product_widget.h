#pragma once

#include "features/products/domain/product.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QStackedWidget;

namespace velmora {

class CircularProgress;
class NetworkImage;

// Two-digit hours and minutes of m minutes after midnight; hours are not wrapped (1440 ->
// "24:00").
[[nodiscard]] QString formatProductTime(qint64 minutes);
// The product's days and time ranges as one line; empty when it has neither.
[[nodiscard]] QString buildProductScheduleLabel(const Product &product);
// "125,000 تومان": the number pattern "#,###", a space and "تومان".
[[nodiscard]] QString productPriceText(qint64 price);

using StatusActionHandler = std::function<void(ProductStatusAction)>;

// The catalogue's on/off switch: a track and a knob in the brand colour, "on" at the
// trailing end.
class ProductSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ProductSwitch(QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {44, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A product's square picture in a light frame: the network image covering the square, the
// placeholder logo while it loads, when it fails and when the product has none. The
// pending picture is never shown here.
class ProductThumbnail final : public QFrame {
    Q_OBJECT
public:
    ProductThumbnail(const Product &product, int size, QWidget *parent = nullptr);
    void setProduct(const Product &product);
    [[nodiscard]] NetworkImage *image() const { return _image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NetworkImage *_image;
    QLabel *_placeholder;
    int _size;
};

// The availability switch, or a spinner in its place while a change waits for the server.
// Turning it on reports `activate` at once; turning it off opens the disable sheet, and the
// switch keeps showing the product until the holder's change arrives.
class ProductAvailabilitySwitch final : public QWidget {
    Q_OBJECT
public:
    explicit ProductAvailabilitySwitch(QWidget *parent = nullptr);
    void set(bool isActive, bool pending);
    void setOnStatusAction(StatusActionHandler handler) { _onStatusAction = std::move(handler); }
    [[nodiscard]] ProductSwitch *toggle() const { return _switch; }

private:
    ProductSwitch *_switch;
    CircularProgress *_spinner;
    QStackedWidget *_stack;
    StatusActionHandler _onStatusAction;
    bool _isActive = false;
};

// The sheet "محصول تا چه زمانی غیر فعال بماند؟": the choice goes to `onStatusAction` after
// the sheet closed; a dismissal calls nothing.
QCoro::Task<void> showProductDisableSheet(QWidget *context, StatusActionHandler onStatusAction);

// One product of the active list: the wide row (desktop) or the compact card. A row is
// reused for other products as the list scrolls: setProduct shows another one.
class ProductWidget final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kScheduleColumnFrom = 900;
    static constexpr int kSpacing = 9;
    static constexpr int kDesktopHeight = 78;
    static constexpr int kMobileHeight = 76;

    struct Actions {
        std::function<void(const Product &)> onOpenDetails;
        std::function<void(const Product &)> onQuickPrice;
        std::function<void(const Product &, ProductStatusAction)> onStatusAction;
    };

    ProductWidget(bool isDesktop, Actions actions, QWidget *parent = nullptr);

    void setProduct(const Product &product, bool statusPending, bool pricePending);
    [[nodiscard]] const Product &product() const { return _product; }
    [[nodiscard]] bool isDesktop() const { return _isDesktop; }
    // The price area: the quick price guide's anchor on the first row.
    [[nodiscard]] QWidget *priceArea() const { return _price; }
    [[nodiscard]] bool showsScheduleColumn() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _updateScheduleColumn();

    bool _isDesktop;
    Actions _actions;
    Product _product;
    bool _pricePending = false;
    ProductThumbnail *_thumbnail;
    QLabel *_name;
    QLabel *_category = nullptr;
    QWidget *_price;
    QLabel *_priceText;
    QLabel *_editIcon;
    CircularProgress *_priceSpinner;
    QWidget *_scheduleColumn = nullptr;
    QWidget *_scheduleDivider = nullptr;
    QLabel *_schedule = nullptr;
    QLabel *_addOns = nullptr;
    ProductAvailabilitySwitch *_availability;
};

} // namespace velmora
