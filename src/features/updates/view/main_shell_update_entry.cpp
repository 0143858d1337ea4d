/*
 * Offers an update in the main shell and carries it out by one of two roads: a restart into a
 * version the background updater has ready, or a download and install through the update manager.
 * usesBackgroundUpdate() picks the road, and the offer, the labels and the run follow it. The
 * build methods read the state once, so a widget already built does not follow later changes;
 * changed() is the call to replace it. A tap passes through handleUpdateTap() to the coroutine
 * _run(), which holds _updating while it works, and that flag blocks a second run.
 */
#include "features/updates/view/main_shell_update_entry.h"

#include "core/async/fire_and_forget.h"
#include "core/services/windows_update/update_manager.h"
#include "core/services/windows_update/update_service.h"
#include "core/services/windows_update/windows_background_updater.h"
#include "features/updates/view/app_update_download_icon.h"
#include "features/updates/view/texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace velmora {
namespace {

const QColor kBrand = QColor::fromRgba(AppColors::brand);

// A ring filled to the download's share: the installer road's spinner with a value.
class ProgressRing final : public QWidget {
public:
    // The share is fixed for the ring's life and is expected within 0 to 1; _icon() clamps it. A
    // new progress step comes with a new ring.
    ProgressRing(double progress, int size)
        : _progress(progress)
    {
        setObjectName(QStringLiteral("update-progress-ring"));
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 3 px pen is centred on the outline, so 1.5 px of it lies outside the box. The inset
        // of 2 keeps the stroke from being cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        QColor track = kBrand;
        track.setAlphaF(0.2);
        p.setPen(QPen(track, 3));
        p.drawEllipse(box);
        p.setPen(QPen(kBrand, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and
        // counter-clockwise. 90 * 16 starts at the top and the minus sign runs clockwise: a share
        // of 0.25 gives a span of -1440, a quarter turn.
        p.drawArc(box, 90 * 16, -int(std::round(_progress * 360 * 16)));
    }

private:
    double _progress;
};

// The drawer's bar: a rounded, brand-tinted track whose fill grows from the start side.
class ProgressPill final : public QWidget {
public:
    // Starts at the share the previous pill was heading for and slides to the new one, so a bar
    // that is rebuilt at each step still seems to move as one.
    ProgressPill(double from, double to, QString text)
        : _value(from)
        , _text(std::move(text))
    {
        setObjectName(QStringLiteral("drawer-update-progress"));
        auto *animation = new QVariantAnimation(this);
        animation->setDuration(180);
        animation->setStartValue(from);
        animation->setEndValue(to);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _value = v.toDouble();
            update();
        });
        // The animation is a child of the pill and deletes itself when it stops, so a pill removed
        // halfway takes it along and no callback reaches a dead widget.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    [[nodiscard]] const QString &text() const { return _text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QColor tint = kBrand;
        tint.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(box, 12, 12);
        QColor fill = kBrand;
        fill.setAlphaF(0.25);
        // A 180 px pill at 0.5 fills 90 px. In a right-to-left layout that part is then moved to
        // the right edge, so it covers the right half and grows leftwards.
        const qreal width = box.width() * std::clamp(_value, 0.0, 1.0);
        QRectF done = box;
        done.setWidth(width);
        if (layoutDirection() == Qt::RightToLeft)
            done.moveRight(box.right());
        p.setBrush(fill);
        p.drawRoundedRect(done, 12, 12);
        p.setPen(kBrand);
        QFont f = font();
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.drawText(box, Qt::AlignCenter, _text);
    }

private:
    double _value;
    QString _text;
};

// The label is made without a parent. The layout it is added to hands it to its widget; a caller
// that never adds it has to delete it.
QLabel *label(const QString &text, int pixelSize, int weight, AppColors::Role colour, const QString &name)
{
    auto *l = new QLabel(text);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    // The lambda captures the colour role, not a finished colour, so the colour is looked up each
    // time the style text is made.
    setThemedStyleSheet(l, [pixelSize, weight, colour] {
        return QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3; background: transparent; }")
            .arg(pixelSize)
            .arg(weight)
            .arg(QColor::fromRgba(colour).name());
    });
    return l;
}

} // namespace

MainShellUpdateEntry::MainShellUpdateEntry(Dependencies deps, QWidget *shell)
    : QObject(shell)
    , _deps(std::move(deps))
    , _shell(shell)
    , _updater(_deps.updater)
{
    if (_updater) {
        // The starting values are taken without a signal, so a later notice from the updater
        // counts only if it differs from them.
        _backgroundReady = _updater->hasOfferedVersion();
        _backgroundConfigured = _updater->configured();
        _backgroundFailed = _inPlaceFailed();
        connect(_updater, &WindowsBackgroundUpdater::changed, this, &MainShellUpdateEntry::_backgroundUpdateChanged);
    }
    if (_shell) {
        _shell->installEventFilter(this);
        // The zero timer runs once control is back in the event loop. If the shell is not visible
        // by then, nothing is told and the Show event caught by the filter brings the next try.
        QTimer::singleShot(0, this, &MainShellUpdateEntry::_tellInPlaceFailure);
    }
}

bool MainShellUpdateEntry::eventFilter(QObject *watched, QEvent *event)
{
    // A message bar needs a shown window: the failure is told once the shell appears.
    if (watched == _shell && event->type() == QEvent::Show)
        QTimer::singleShot(0, this, &MainShellUpdateEntry::_tellInPlaceFailure);
    return QObject::eventFilter(watched, event);
}

bool MainShellUpdateEntry::_inPlaceFailed() const
{
    // With a failed build of 42 on record and no version offered this is true, and the installer
    // road takes over. As soon as a version is offered it turns false and the background road is
    // back.
    return _updater && _updater->configured() && _updater->failedUpdateBuild() > 0 && !_updater->hasOfferedVersion();
}

void MainShellUpdateEntry::_tellInPlaceFailure()
{
    // The flag is set only after every condition holds, so an early call with a hidden shell does
    // not use up the single telling.
    if (_failureTold || !_inPlaceFailed() || !_shell || !_shell->isVisible())
        return;
    _failureTold = true;
    SnackBarOptions options;
    options.duration = std::chrono::seconds(10);
    // The recorded failure has already switched offer() to the installer road, so this asks
    // whether an installer can be had. If so, the text sends the user to its button; if not, it
    // only says that the current version goes on.
    MySnackBar(_shell).show(offer() ? update_texts::notInstalledWithInstaller : update_texts::notInstalled, options);
}

bool MainShellUpdateEntry::usesBackgroundUpdate() const
{
    // The one switch between the roads, worked out from the updater's present state at each call,
    // so its answer can change while the program runs.
    return _updater && _updater->configured() && !_inPlaceFailed();
}

std::optional<AvailableUpdate> MainShellUpdateEntry::offer() const
{
    // A configured updater with nothing prepared gives no offer at all, even if the service
    // remembers an installer update. The two sources are not mixed.
    if (usesBackgroundUpdate()) {
        if (_updater->hasOfferedVersion())
            return AvailableUpdate{UpdateType::optional, _updater->manifestUrl().toString()};
        return std::nullopt;
    }
    // Without an update key no installer is ever trusted: an offer could only fail.
    if (_deps.manager && !_deps.manager->hasUpdateKey())
        return std::nullopt;
    return _deps.service ? _deps.service->availableUpdate() : std::nullopt;
}

QString MainShellUpdateEntry::actionLabel() const
{
    return usesBackgroundUpdate() ? update_texts::updateAndRestart : update_texts::getNewVersion;
}

void MainShellUpdateEntry::_backgroundUpdateChanged()
{
    const bool ready = _updater && _updater->hasOfferedVersion();
    const bool configured = _updater && _updater->configured();
    const bool failed = _inPlaceFailed();
    // An updater signal that alters none of these three facts stops here, which spares the shell a
    // needless rebuild of its forms.
    if (ready == _backgroundReady && configured == _backgroundConfigured && failed == _backgroundFailed)
        return;
    _backgroundReady = ready;
    _backgroundConfigured = configured;
    _backgroundFailed = failed;
    // The signal goes out before the message, so the shell has been asked for its new forms when
    // the text names a button in them.
    Q_EMIT changed();
    _tellInPlaceFailure();
}

QString MainShellUpdateEntry::_progressText() const
{
    // Clamping comes before rounding, so the figure stays within 0 to 100: a share of 0.456 reads
    // as 46. QString::number writes Latin digits whatever the locale.
    return update_texts::downloadingPrefix + QString::number(qRound(std::clamp(_progress, 0.0, 1.0) * 100))
           + update_texts::percentSign;
}

QString MainShellUpdateEntry::_subtitle() const
{
    if (usesBackgroundUpdate())
        return _updating ? update_texts::restarting : update_texts::readyToRun;
    if (!_updating)
        return update_texts::readyToDownload;
    // Any stage other than installing reads as a download with its percentage.
    return _stage == UpdateStage::installing ? update_texts::installingNewVersion : _progressText();
}

// The size counts only for the spinner and the ring; the idle image keeps its own 20 by 20. A
// restart reports no share, so it gets a spinner without a value, while the installer road gets
// the ring.
QWidget *MainShellUpdateEntry::_icon(int size)
{
    if (!_updating)
        return new AppUpdateDownloadIcon(kBrand);
    if (usesBackgroundUpdate()) {
        auto *spinner = new CircularProgress(size, 2.5, kBrand);
        spinner->setObjectName(QStringLiteral("update-spinner"));
        return spinner;
    }
    return new ProgressRing(std::clamp(_progress, 0.0, 1.0), size);
}

// Like the other two forms, the card is returned without a parent and belongs to the caller.
QWidget *MainShellUpdateEntry::buildDesktopUpdateCard()
{
    if (!offer())
        return nullptr;
    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("desktop-update-card"));
    card->setFlat(true);
    setPlainToolTip(card, actionLabel());
    card->setEnabled(!_updating);
    card->setCursor(_updating ? Qt::ArrowCursor : Qt::PointingHandCursor);
    card->setMinimumHeight(64);
    setThemedStyleSheet(card, [] {
        QColor fill = kBrand;
        fill.setAlphaF(0.06);
        QColor edge = kBrand;
        edge.setAlphaF(0.18);
        return QStringLiteral("QPushButton#desktop-update-card { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(fill.name(QColor::HexArgb), edge.name(QColor::HexArgb));
    });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = label(update_texts::entryTitle, 13, 700, AppColors::textPrimary, QStringLiteral("desktop-update-title"));
    auto *subtitle = label(_subtitle(), 11, 400, AppColors::description, QStringLiteral("desktop-update-subtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("desktop-update-button"));
    AppButtonStyles::apply(button, AppButtonStyles::primary);
    button->setFixedSize(40, 40);
    button->setEnabled(!_updating);
    setPlainToolTip(button, actionLabel());
    auto *iconBox = new QHBoxLayout(button);
    iconBox->setContentsMargins(0, 0, 0, 0);
    iconBox->addWidget(_icon(20), 0, Qt::AlignCenter);
    row->addWidget(button);
    QPointer<MainShellUpdateEntry> self(this);
    // Card and inner button share this handler, yet one click runs it once: a push button accepts
    // the mouse events it handles, so the card does not see them. The plain labels let theirs
    // through to the card.
    auto tap = [self] {
        if (self)
            self->handleUpdateTap(false);
    };
    connect(card, &QPushButton::clicked, this, tap);
    connect(button, &QPushButton::clicked, this, tap);
    return card;
}

QWidget *MainShellUpdateEntry::buildUpdateButton()
{
    if (!offer())
        return nullptr;
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("update-icon-button"));
    AppButtonStyles::apply(button, AppButtonStyles::primary);
    button->setFixedSize(40, 40);
    // The button carries no text, so the tooltip is where the action is worded.
    setPlainToolTip(button, actionLabel());
    button->setEnabled(!_updating);
    auto *iconBox = new QHBoxLayout(button);
    iconBox->setContentsMargins(0, 0, 0, 0);
    iconBox->addWidget(_icon(20), 0, Qt::AlignCenter);
    QPointer<MainShellUpdateEntry> self(this);
    connect(button, &QPushButton::clicked, this, [self] {
        if (self)
            self->handleUpdateTap(false);
    });
    return button;
}

QWidget *MainShellUpdateEntry::buildExtendedUpdateButton()
{
    if (!offer())
        return nullptr;
    const bool background = usesBackgroundUpdate();
    const int width = background ? 220 : 180;
    // Only the installer road reports a share, so only it gets the bar. A restart under way keeps
    // the button below, disabled and with a spinner.
    if (_updating && !background) {
        const QString text = _stage == UpdateStage::installing ? update_texts::installingShort : _progressText();
        const double to = std::clamp(_progress, 0.0, 1.0);
        // _shownProgress hands the bar's position from one pill to the next: with 0.30 stored and
        // 0.45 reached, this pill slides from 0.30 to 0.45 and 0.45 is stored. Building a pill
        // therefore changes state, and one built but not shown uses up its step.
        auto *pill = new ProgressPill(_shownProgress, to, text);
        _shownProgress = to;
        pill->setFixedSize(width, 55);
        return pill;
    }
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("drawer-update-button"));
    button->setFlat(true);
    button->setFixedSize(width, 55);
    button->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addStretch(1);
    if (_updating) {
        auto *spinner = new CircularProgress(20, 2.5, kBrand);
        spinner->setObjectName(QStringLiteral("update-spinner"));
        row->addWidget(spinner);
        row->addWidget(label(update_texts::restarting, 13, 600, AppColors::textPrimary, QStringLiteral("drawer-update-text")));
        button->setEnabled(false);
    } else {
        row->addWidget(new AppUpdateDownloadIcon(kBrand));
        auto *text = new QLabel(actionLabel());
        text->setObjectName(QStringLiteral("drawer-update-text"));
        text->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 13px; font-weight: 600; background: transparent; }")
                                .arg(kBrand.name()));
        row->addWidget(text);
    }
    row->addStretch(1);
    QPointer<MainShellUpdateEntry> self(this);
    connect(button, &QPushButton::clicked, this, [self] {
        if (self)
            self->handleUpdateTap(true);
    });
    return button;
}

void MainShellUpdateEntry::handleUpdateTap(bool closeDrawer)
{
    // The offer is asked for again at the tap, since the one the button was built for may be gone
    // by now.
    const std::optional<AvailableUpdate> offered = offer();
    if (!offered)
        return;
    // A second tap while anything runs does nothing, on either road.
    if (_updating)
        return;
    // The coroutine gets a guarded pointer and its own copy of the offer, so it needs nothing of
    // this call once it is suspended.
    fireAndForget(_run(QPointer<MainShellUpdateEntry>(this), *offered, closeDrawer), QStringLiteral("shell.update"));
}

// Static and given a QPointer because the entry may be destroyed during any co_await; after each
// one self is tested before it is used.
QCoro::Task<void> MainShellUpdateEntry::_run(QPointer<MainShellUpdateEntry> self, AvailableUpdate offer, bool closeDrawer)
{
    // A drawer that reports false ends the run before any state has changed, so there is nothing
    // to undo.
    if (closeDrawer && self->_deps.closeDrawer) {
        const bool shown = co_await self->_deps.closeDrawer();
        if (!self || !shown)
            co_return;
    }
    if (!self->_shell)
        co_return;

    if (!self->usesBackgroundUpdate()) {
        // These values are set before changed(), because the forms built in answer read them.
        // Without the reset of _shownProgress, a retry after a failure at 0.7 would show the bar
        // sliding back instead of starting empty.
        self->_updating = true;
        self->_progress = 0;
        self->_stage = UpdateStage::downloading;
        self->_shownProgress = 0;
        Q_EMIT self->changed();
        bool failed = false;
        try {
            // A missing manager becomes an ordinary exception and so ends in the same message and
            // reset as a failed download.
            if (!self->_deps.manager)
                throw AppError(QStringLiteral("No installer road"));
            // The callback can outlive the entry or the shell, so it tests both. A status without
            // a figure keeps the last share, which stops the ring from falling back to zero.
            UpdateManager::ProgressCallback onProgress = [self](UpdateStatus status) {
                if (!self || !self->_shell)
                    return;
                self->_stage = status.stage;
                if (status.progress)
                    self->_progress = std::clamp(*status.progress, 0.0, 1.0);
                Q_EMIT self->changed();
            };
            co_await self->_deps.manager->handleUpdate(std::move(onProgress), offer.type, offer.url);
        } catch (...) {
            // The handler only notes the failure; the pointers must be tested before the message
            // bar may use the shell.
            failed = true;
        }
        if (!self || !self->_shell)
            co_return;
        if (failed)
            MySnackBar(self->_shell).show(update_texts::failed);
        // Success and failure both pass here: the forms return to idle and a new tap is accepted.
        self->_updating = false;
        Q_EMIT self->changed();
        co_return;
    }

    self->_updating = true;
    Q_EMIT self->changed();
    QPointer<WindowsBackgroundUpdater> updater = self->_updater;
    bool failed = false;
    try {
        co_await updater->restart();
    } catch (...) {
        failed = true;
    }
    // On success the host ends the program.
    if (!self || !failed || !self->_shell)
        co_return;
    // Only a failed restart gets this far, and lowering the flag makes the button usable for
    // another try. After a success the flag stays set, so the forms go on showing the restart and
    // further taps are ignored.
    self->_updating = false;
    Q_EMIT self->changed();
    MySnackBar(self->_shell).show(update_texts::restartFailed);
}

} // namespace velmora
