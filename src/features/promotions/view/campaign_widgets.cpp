// The campaign pages' shared pieces: the kept-measure text label, the outlined buttons and
// the panels and headers the invitation and detail screens build from.

#include "features/promotions/view/campaign_widgets.h"

#include "features/promotions/domain/campaign_format.h"
#include "features/promotions/domain/campaign_texts.h"
#include "features/promotions/view/campaign_widget_parts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <unordered_map>

namespace velmora {

namespace {

// A plain text label whose measures are kept, and shared by the labels that measure alike.
// A layout pass asks every label of a card its height twice (once past the layout item's
// cache) and each answer lays the text out again; a page of 50 cards repeats most of its
// texts ("سهم شما", the same status on every card when the deadline passes).
class MeasuredLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // Both hints come from the shared entry, which is filled with the two of them the first time a
    // label with this key is asked.
    QSize sizeHint() const override { return _measures().sizeHint; }
    QSize minimumSizeHint() const override { return _measures().minimumSizeHint; }
    // Answers from the heights kept for this key and lays the text out only for a new width. Six
    // widths are kept; with 200, 210, 220, 230, 240 and 250 known, asking for 260 drops 200. A hit
    // doesn't move its pair, so the first one added goes first, not the least used.
    int heightForWidth(int width) const override
    {
        // The reference points into the shared map and stays good while other keys are added, but
        // not after the map is cleared. Don't keep it across another call of _measures().
        Measures &m = _measures();
        for (const auto &[w, h] : m.heights)
            if (w == width)
                return h;
        const int h = QLabel::heightForWidth(width);
        if (m.heights.size() == 6)
            m.heights.removeFirst();
        m.heights.append({width, h});
        return h;
    }

private:
    // Everything a plain text label's measures depend on.
    struct Key {
        QString text;
        QFont font;
        bool wrap = false;
        int alignment = 0;
        int indent = 0;
        int margin = 0;
        QMargins contents;
        int frame = 0;
        // With wrapping on, QLabel tries its hint at a width no larger than the maximum, so two
        // labels with the same text can differ by this alone.
        int maximumWidth = 0;
        QSizePolicy policy;
        // Compares whole fonts and the size policy, which the hash leaves out, so keys with equal
        // hashes are still told apart. Whatever else comes to affect a label's size must become a
        // field here, or labels that differ would share one answer.
        bool operator==(const Key &) const = default;
    };
    // Hashes a part of the key. That is enough, as equal keys still give equal hashes; labels that
    // differ just in font family or size policy share a bucket.
    struct KeyHash {
        size_t operator()(const Key &k) const noexcept
        {
            // Both font sizes go in because Qt reports -1 for the one that wasn't set: a font
            // sized in pixels has no point size, and the other way round.
            return qHashMulti(0, k.text, k.font.pointSizeF(), k.font.pixelSize(), k.font.weight(), k.wrap, k.alignment,
                              k.indent, k.margin, k.contents.left(), k.contents.top(), k.contents.right(),
                              k.contents.bottom(), k.frame, k.maximumWidth);
        }
    };
    // The hints are set when the entry is made; the heights fill up later, as widths are asked
    // for.
    struct Measures {
        QSize sizeHint;
        QSize minimumSizeHint;
        // Pairs of width and height, oldest first, at most six.
        QList<QPair<int, int>> heights;
    };

    // Finds or makes the entry for the label as it is now. The key is built anew on each call, so
    // a changed text or font simply leads to another entry and nothing has to be invalidated. The
    // map has no lock, which suits widgets, as they live on the GUI thread.
    Measures &_measures() const
    {
        // Must come before the key is built: polishing applies the style sheet's font. Without it
        // the measures would be filed under the unstyled font.
        ensurePolished();
        static std::unordered_map<Key, Measures, KeyHash> known;
        Key key{text(), font(), wordWrap(), int(alignment()), indent(), margin(),
                contentsMargins(), frameWidth(), maximumWidth(), sizePolicy()};
        auto it = known.find(key);
        if (it == known.end()) {
            // Bounds the memory. At 4096 entries one more still fits; the next new key finds 4097,
            // empties the map and starts again with itself. Labels on screen then measure afresh
            // when next asked.
            if (known.size() > 4096)
                known.clear();
            // The calls name QLabel because the plain virtual ones would come straight back into
            // this method.
            it = known.emplace(std::move(key), Measures{QLabel::sizeHint(), QLabel::minimumSizeHint(), {}}).first;
        }
        return it->second;
    }
};

} // namespace

namespace campaign_parts {

// The layout installs itself on `w` and belongs to it, so `w` must not have a layout yet. Callers
// that need uneven margins set them on the result.
QVBoxLayout *column(QWidget *w, int spacing, int margin)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(margin, margin, margin, margin);
    l->setSpacing(spacing);
    return l;
}

// Comes back without a parent; the layout it is added to gives it one.
QToolButton *closeButton(const QString &tooltip)
{
    auto *b = new QToolButton;
    b->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
    setPlainToolTip(b, tooltip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    return b;
}

} // namespace campaign_parts

QLabel *campaignText(const QString &text, bool muted, int pixelSize, bool bold)
{
    // As the kit's plain text label, with the measuring kept.
    QLabel *label = new MeasuredLabel(text);
    // Shows markup in a text as typed. It is also a condition of the sharing: the key doesn't hold
    // the text format, so a MeasuredLabel switched to rich text could get the measures of a plain
    // one.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppTextStyles::apply(label, muted ? AppTextStyles::description : AppTextStyles::body);
    // The label's own rule: the shared text rules would otherwise set the size.
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2;").arg(pixelSize).arg(bold ? 700 : 400));
    return label;
}

namespace {

// Derives the whole look from one colour: full for the text, 45% for the border, and 30% for both
// when disabled.
QString outlinedSheet(QRgb colour)
{
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                          " border-radius: 12px; padding: 0 14px; font-weight: 600; }"
                          " QPushButton:disabled { color: %3; border-color: %3; }")
        .arg(promotionHex(colour), promotionRgba(colour, 0.45), promotionRgba(colour, 0.3));
}

} // namespace

// The sheet is built once, so the colour stays as given.
void campaignOutlinedStyle(QPushButton *button, QRgb colour)
{
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(outlinedSheet(colour));
}

// Keeps the role and not its colour: the lambda turns the role into a colour whenever it runs, so
// the sheet can be made again for another theme.
void campaignOutlinedStyle(QPushButton *button, AppColors::Role role)
{
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    setThemedStyleSheet(button, [role] { return outlinedSheet(role); });
}

// ---- Shared panels ----

QWidget *campaignProductsHeader(int items, const QList<QWidget *> &actions)
{
    // The heading stays in cell 0, 0; the row of actions moves between the cell beside it and the
    // one below. The actions passed in become children of that row.
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("campaign-products-header"));
    auto *heading = new QWidget;
    auto *hl = new QHBoxLayout(heading);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(12);
    auto *tile = new QLabel;
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(QStringLiteral("local_fire_department"), QColor::fromRgb(kCampaignBrand), 24, 2.0));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(promotionRgba(kCampaignBrand, 0.1)));
    hl->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->addWidget(campaignText(campaign_texts::productsHeading, false, 16, true));
    // Zero, or less, gives the text for no products instead of a count.
    texts->addWidget(campaignText(items > 0 ? campaignNumber(items) + campaign_texts::productsCountSuffix : campaign_texts::noProductsRegistered, true, 12));
    hl->addLayout(texts, 1);

    auto *actionRow = new QWidget;
    auto *al = new QHBoxLayout(actionRow);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(10);
    for (QWidget *a : actions)
        al->addWidget(a);
    al->addStretch(1);

    auto *layout = new QGridLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(heading, 0, 0);
    if (actions.isEmpty()) {
        delete actionRow; // placed nowhere, it would be nobody's
        return header;
    }
    // Side by side from 700 × the text scale, the actions below the heading otherwise.
    struct Placer : QObject {
        QGridLayout *grid;
        QWidget *heading;
        QWidget *actions;
        // -1 stands for not placed yet. It equals neither 0 nor 1, so the first resize or show
        // always places the row.
        int sideBySide = -1;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // Show is watched as well as Resize. The text scale is read on each of these events,
            // so a new scale counts from the next one: at 1.2 the limit is 840 pixels, not 700.
            if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
                const bool wide = static_cast<QWidget *>(o)->width() >= 700 * promotionTextScale();
                // Moves the row only when the answer changes. A move sets off a new layout, which
                // dragging a window edge would otherwise cause at every pixel.
                if (int(wide) != sideBySide) {
                    sideBySide = wide;
                    grid->removeWidget(actions);
                    if (wide)
                        grid->addWidget(actions, 0, 1, Qt::AlignVCenter);
                    else
                        grid->addWidget(actions, 1, 0);
                }
            }
            // The event isn't used up; the header still handles it.
            return false;
        }
    };
    auto *placer = new Placer;
    // As a child of the header it goes away with the header, and so do the layout and widgets it
    // points to.
    placer->setParent(header);
    placer->grid = layout;
    placer->heading = heading;
    placer->actions = actionRow;
    // A first place until an event arrives. It also gives the row its parent.
    layout->addWidget(actionRow, 1, 0);
    header->installEventFilter(placer);
    return header;
}

QWidget *campaignFacts(const QList<QPair<QString, QString>> &facts)
{
    QList<QWidget *> tiles;
    for (const auto &[label, value] : facts) {
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("campaign-fact"));
        tile->setAttribute(Qt::WA_StyledBackground);
        // The lambda reads the surface colour each time it runs, so the tile isn't tied to the
        // theme it was built in.
        setThemedStyleSheet(tile, [] {
            return QStringLiteral("#campaign-fact { background: %1; border-radius: 12px; }").arg(promotionHex(AppColors::surface));
        });
        QVBoxLayout *l = campaign_parts::column(tile, 4, 10);
        l->addWidget(campaignText(label, true, 11));
        l->addWidget(campaignText(value, false, 13, true));
        tiles.append(tile);
    }
    // Four columns from 700 pixels, two from 280 to 699, one below that.
    auto *grid = new ResponsiveCardGrid(
        [](int width) { return width >= 700 ? 4 : (width >= 280 ? 2 : 1); }, 12);
    grid->setObjectName(QStringLiteral("campaign-facts"));
    grid->setCards(tiles);
    return grid;
}

QFrame *campaignPanel(QWidget *content)
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("campaign-panel"));
    // Drawn by what it is, not by its name: a caller names its panel after what it holds.
    panel->setProperty("campaignPanel", true);
    panel->setAttribute(Qt::WA_StyledBackground);
    // Comes after the property is set: Qt doesn't look at a sheet's property selectors again when
    // a property changes later.
    setThemedStyleSheet(panel, [] {
        return QStringLiteral("QFrame[campaignPanel=\"true\"] { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(promotionHex(AppColors::card), promotionHex(AppColors::border));
    });
    // setGraphicsEffect takes ownership, and a widget has one effect at a time: setting another
    // deletes this shadow.
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 18));
    panel->setGraphicsEffect(shadow);
    campaign_parts::column(panel, 8, 20)->addWidget(content);
    return panel;
}

QFrame *campaignInfoPanel(QWidget *content)
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("campaign-info-panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // Matched by object name, unlike campaignPanel, so a caller that renames this panel loses its
    // background.
    panel->setStyleSheet(QStringLiteral("#campaign-info-panel { background: %1; border-radius: 12px; }")
                             .arg(promotionRgba(kCampaignBrand, 0.05)));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("info"), QColor::fromRgb(kCampaignBrand), 20), 0, Qt::AlignTop);
    row->addWidget(content, 1);
    return panel;
}

QLabel *campaignStatusBadge(const QString &text, bool highlighted)
{
    QLabel *badge = plainTextLabel(text, AppTextStyles::label, false);
    badge->setObjectName(highlighted ? QStringLiteral("campaign-badge-highlighted") : QStringLiteral("campaign-badge"));
    // `highlighted` is captured by value, as the lambda can run again after this function has
    // returned.
    setThemedStyleSheet(badge, [highlighted] {
        const QString fg = highlighted ? promotionHex(kCampaignBrand) : promotionHex(AppColors::description);
        const QString bg = highlighted ? promotionRgba(kCampaignBrand, 0.08) : promotionHex(AppColors::surface);
        return QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 3px 10px;"
                              " font-size: 12px; font-weight: 600; }").arg(fg, bg);
    });
    // Maximum keeps the badge from growing past its text when the row has room to spare.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return badge;
}

QWidget *campaignSectionHeader(const QString &title, const QString &description, const QString &icon, bool opportunities)
{
    auto *box = new QFrame;
    // One string serves as the object name and as the selector in the sheet below; the two must
    // stay equal for the box to be drawn.
    const QString key = opportunities ? QStringLiteral("campaign-opportunities-heading") : QStringLiteral("campaign-inbox-heading");
    box->setObjectName(key);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                           .arg(key, promotionRgba(kCampaignBrand, 0.04), promotionRgba(kCampaignBrand, 0.18)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *tile = new QLabel;
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(icon, QColor::fromRgb(kCampaignBrand), 24, 2.0));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(promotionRgba(kCampaignBrand, 0.1)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(campaignText(title, false, 15, true));
    texts->addWidget(campaignText(description, true, 12));
    row->addLayout(texts, 1);
    return box;
}

QWidget *campaignInvitationHeader(const QString &title, const QString &subtitle, qint64 minimumPercent, QWidget *body)
{
    auto *content = new QWidget;
    QVBoxLayout *l = campaign_parts::column(content, 12);
    l->addWidget(promotionCardHeading(title, subtitle, QStringLiteral("local_fire_department"), QColor::fromRgb(kCampaignBrand)));
    l->addWidget(promotionCardInformation(campaign_texts::minimumDiscountTitle,
                                          campaign_texts::minimumPrefix + campaignNumber(minimumPercent) + campaign_texts::minimumInvitationSuffix,
                                          QColor::fromRgb(kCampaignBrand), QStringLiteral("percent")));
    // The body is optional; null leaves just the heading and the minimum discount.
    if (body)
        l->addWidget(body);
    auto *surface = new PromotionCardSurface(content, QColor::fromRgb(kCampaignBrand));
    surface->setObjectName(QStringLiteral("campaign-invitation-header"));
    return surface;
}

QWidget *campaignInvitationEmblem(const QString &icon)
{
    auto *emblem = new QLabel;
    emblem->setObjectName(QStringLiteral("campaign-invitation-emblem"));
    emblem->setFixedSize(72, 72);
    // 144 real pixels at a ratio of 2 make a 72 pixel picture that stays sharp on dense screens.
    // The drawing below uses the 72 pixel coordinates.
    QPixmap picture(144, 144);
    picture.setDevicePixelRatio(2.0);
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the label; a pixmap shouldn't
        // be copied while it is still being painted on.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor faint = QColor::fromRgb(kCampaignBrand);
        faint.setAlphaF(0.1);
        p.setBrush(faint);
        p.drawEllipse(QRectF(0, 0, 72, 72));
        p.setBrush(QColor::fromRgb(kCampaignBrand));
        // Centred in the 72 pixel circle: (72 - 40) / 2 = 16 for the square and (72 - 24) / 2 = 24
        // for the icon on it.
        p.drawRoundedRect(QRectF(16, 16, 40, 40), 12, 12);
        p.drawPixmap(QRect(24, 24, 24, 24), AppIcons::pixmap(icon, Qt::white, 24, 2.0));
    }
    emblem->setPixmap(picture);
    emblem->setAccessibleName(QString());
    return emblem;
}

QWidget *campaignInvitationsEmptyState(std::function<void()> onRefresh)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("campaign-invitations-empty"));
    box->setMaximumWidth(480);
    QVBoxLayout *l = campaign_parts::column(box, 10, 24);
    l->addWidget(campaignInvitationEmblem(QStringLiteral("mark_email_unread")), 0, Qt::AlignHCenter);
    QLabel *title = campaignText(campaign_texts::emptyTitle, false, 16, true);
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(title);
    QLabel *text = campaignText(campaign_texts::emptyText, true, 13);
    text->setAlignment(Qt::AlignCenter);
    l->addWidget(text);
    auto *button = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), QColor::fromRgb(kCampaignBrand)), campaign_texts::emptyAction);
    button->setObjectName(QStringLiteral("campaign-invitations-refresh"));
    campaignOutlinedStyle(button, kCampaignBrand);
    // The lambda holds its own copy of the callback. The test is needed because calling an empty
    // std::function throws.
    QObject::connect(button, &QPushButton::clicked, box, [onRefresh] {
        if (onRefresh)
            onRefresh();
    });
    l->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

} // namespace velmora
