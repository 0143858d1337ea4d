#pragma once

#include <QMargins>
#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class QVariantAnimation;

namespace velmora {

// Which shape a modal takes. `adaptive` picks the wide form from `wideBreakpoint` window
// pixels on and the bottom sheet below, and switches while open when the window is
// resized across the breakpoint.
enum class ModalForm { adaptive, dialog, bottomSheet, sidePanel };

struct ModalOptions {
    ModalForm form = ModalForm::adaptive;
    // The wide form of an adaptive modal: a centred dialog or a panel at the trailing edge.
    ModalForm wideForm = ModalForm::dialog;
    int wideBreakpoint = 900;

    bool barrierDismissible = true; // a press outside the panel closes it
    bool closeOnEscape = true;      // Esc (the back key) closes it
    double barrierOpacity = 0.54;   // black scrim

    // Dialog: its width (0 = the content's own), corners and the free space kept around it.
    int dialogWidth = 0;
    int dialogRadius = 12;
    QMargins dialogInsets{40, 24, 40, 24};

    // Bottom sheet: the window's width, or at most `sheetMaxWidth` (0: no limit) centred at the
    // bottom edge; at most this share of the window's height; top corners.
    int sheetMaxWidth = 0;
    double sheetMaxHeightFactor = 0.92;
    bool sheetFullHeight = false; // take the whole share even when the content is shorter
    int sheetRadius = 16;
    bool dragHandle = true;

    // Side panel: full height, the window width clamped to this range, inner corners.
    int sidePanelMinWidth = 640;
    int sidePanelMaxWidth = 760;
    int sidePanelRadius = 28;

    // How long the panel takes to come in; it leaves a little faster.
    int openDurationMs = 250;

    // Shown once the event loop has turned after the content was built: a large content's
    // build and its first layout are then two shorter holds of the window instead of one
    // (what arrives meanwhile, a new order's alert, is not kept waiting behind both).
    bool showAfterATurn = false;

    // While the panel comes in, the surface paints a picture of the window it covers, taken
    // as it opens, instead of the window painting everything under it again at every frame
    // of the slide (the barrier darkens over it). The window shows live again once the panel
    // is in.
    bool backdropPicture = false;

    // Snack bars shown from inside the panel belong to it: they stand beside the panel where
    // the window has room for them, else inside it, and go with it.
    bool hostsSnackBars = false;
    QString objectName;
};

class ModalOutcome;

// A modal surface drawn inside the window, as the product's dialogs and sheets are: a
// scrim over the whole window and a panel holding the content. It blocks the window
// below (mouse, keyboard focus and the window's shortcuts), keeps Tab inside the panel,
// and gives its result to whoever awaits it. Closing the window closes it as dismissed, and so
// does the page that opened it going out of sight.
class ModalSurface final : public QWidget {
    Q_OBJECT
public:
    // Opens `content` over the window of `context`; the surface owns the content. Gives
    // nullptr (and deletes the content) when the context is gone.
    static ModalSurface *open(QWidget *context, QWidget *content, ModalOptions options = {});

    // The surface that holds `widget`, or nullptr.
    [[nodiscard]] static ModalSurface *of(const QWidget *widget);
    // Closes the surface that holds `widget` with `result`; false when there is none.
    static bool closeWith(const QWidget *widget, const QVariant &result = {});
    // The surfaces open over `window`, the topmost last.
    [[nodiscard]] static QList<ModalSurface *> openSurfaces(const QWidget *window);

    // Tests turn the open and close animations off.
    static void setAnimationsEnabled(bool enabled);

    ~ModalSurface() override;

    [[nodiscard]] QWidget *content() const { return _content; }
    [[nodiscard]] QWidget *panel() const { return _panel; }
    // The picture of the window the panel slides over (none once it is in).
    [[nodiscard]] const QImage &backdrop() const { return _backdrop; }
    [[nodiscard]] const ModalOptions &options() const { return _options; }
    // The form in use now: dialog, bottomSheet or sidePanel.
    [[nodiscard]] ModalForm currentForm() const { return _form; }
    [[nodiscard]] bool isClosing() const { return _closing; }

    // Closes with a result; an empty QVariant means dismissed. Later calls do nothing.
    void done(const QVariant &result = {});

    // Resumes when the surface closed, with its result. Safe to await after the
    // surface is gone: the result outlives it.
    [[nodiscard]] QCoro::Task<QVariant> result() const;

Q_SIGNALS:
    void finished(const QVariant &result);
    void formChanged(velmora::ModalForm form);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    ModalSurface(QWidget *window, QWidget *content, ModalOptions options);

    [[nodiscard]] ModalForm formForWidth(int width) const;
    [[nodiscard]] QRect restingGeometry() const;
    [[nodiscard]] QRect animatedGeometry(double progress) const;
    void relayout();
    void startAnimation(double to);
    void dropBackdrop();
    void focusFirst();
    [[nodiscard]] bool isTopmost() const;

    QPointer<QWidget> _window;
    QWidget *_panel = nullptr;
    QWidget *_content = nullptr;
    QWidget *_handle = nullptr;
    ModalOptions _options;
    ModalForm _form = ModalForm::dialog;
    std::shared_ptr<ModalOutcome> _outcome;
    QVariantAnimation *_animation = nullptr;
    double _progress = 0.0;
    bool _closing = false;
    QImage _backdrop;
    QPointer<QWidget> _previousFocus;
    bool _pressedOnBarrier = false;
    int _dragStartY = -1;
    int _dragOffset = 0;
};

} // namespace velmora
