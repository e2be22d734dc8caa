#include "features/lab_referrals/presentation/widgets/lab_referral_card.h"

#include "features/lab_referrals/presentation/widgets/lab_referral_badges.h"

#include "core/attachments/attachment_image_viewer.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/logging/log_redactor.h"
#include "core/logging/logger.h"
#include "core/network/plain_http_client.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/util/launchers.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/launch_context.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>


namespace orv {

namespace {

const AppLocalizations& labReferralCardTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor labReferralCardGreen() { return QColor::fromRgba(brand::primary); }

// What happened to a result file, for the session log at the debug level:
// names and ids only, through the redactor; a link is never written.
void debugLine(const QString& line)
{
    static const Logger log(QStringLiteral("LabAttachment"));
    log.fine(LogRedactor::scrubErrorMessage(line));
}

QString named(const LabAttachment& a)
{
    return u'"' + a.fileName + QStringLiteral("\" (id=") + QString::number(a.id) + u')';
}

QCoro::Task<std::optional<QUrl>> renewLink(LabAttachmentRow::ResolveUrl resolve)
{
    auto asking = resolve(true);
    const std::optional<QString> link = co_await std::move(asking);
    if (!link)
        co_return std::nullopt;
    co_return QUrl(*link);
}

} // namespace

bool isLabImageFile(const QString& fileName)
{
    const QString name = fileName.toLower();
    for (const char* ending : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"})
        if (name.endsWith(QLatin1String(ending)))
            return true;
    return false;
}

// ---- LabAttachmentRow

LabAttachmentRow::LabAttachmentRow(LabAttachment attachment, std::optional<QString> initialUrl, ResolveUrl resolveUrl,
                                   AttachmentViewerDeps deps, QWidget* parent)
    : Qv2Hover(parent), attachment_(std::move(attachment)), resolveUrl_(std::move(resolveUrl)), deps_(std::move(deps)),
      image_(isLabImageFile(attachment_.fileName)), url_(std::move(initialUrl)),
      cancel_(std::make_shared<CancelToken>())
{
    setAccessibleName(attachment_.fileName);
    setToolTip(attachment_.fileName);
    setFixedHeight(44);
    thumbnail_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool lit = hovered() && (image_ ? ready() : !opening_);
        const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        if (!image_) {
            paintBox(p, box, 6, pal.pillBlue().bg, lit ? labReferralCardGreen() : pal.cardBorder());
            paintIcon(p, QStringLiteral("file-text"), QRectF(r).adjusted(11.5, 11.5, -11.5, -11.5),
                      lit ? labReferralCardGreen() : pal.pillBlue().fg);
            return;
        }
        paintBox(p, box, 6, pal.card(), lit ? labReferralCardGreen() : pal.cardBorder());
        const Thumb t = thumb();
        if (t == Thumb::noLink)
            paintIcon(p, icons::refresh(), QRectF(r).adjusted(12, 12, -12, -12), pal.muted());
        else if (t == Thumb::broken)
            paintIcon(p, QStringLiteral("image-off"), QRectF(r).adjusted(11, 11, -11, -11), pal.mutedLight());
        else if (t == Thumb::image && !picture_.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(box, 6, 6);
            p.setClipPath(clip);
            const QImage scaled = picture_.scaled(r.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage(QPointF(r.left() - (scaled.width() - r.width()) / 2.0, r.top() - (scaled.height() - r.height()) / 2.0),
                        scaled);
            if (lit) {
                p.fillRect(r, QColor::fromRgbF(0, 0, 0, 0.38f));
                paintIcon(p, QStringLiteral("zoom-in"), QRectF(r).adjusted(12, 12, -12, -12), Qt::white);
            }
        }
    }, this);
    thumbnail_->setFixedSize(40, 40);
    spinner_ = new Qv2Spinner(16, 2, thumbnail_);
    spinner_->setColor(labReferralCardGreen());
    spinner_->move(12, 12);
    spinner_->hide();
    connect(this, &Qv2Hover::hoverStateChanged, thumbnail_, qOverload<>(&QWidget::update));
    if (image_) {
        if (!url_)
            loadThumbnail(false);
        else
            fetchPicture(*url_);
    }
    setOnTap([this] { activate(); });
    update();
}

LabAttachmentRow::~LabAttachmentRow() { cancel_->cancel(); }

LabAttachmentRow::Thumb LabAttachmentRow::thumb() const
{
    if (loading_)
        return Thumb::loading;
    if (failed_ || !url_)
        return Thumb::noLink;
    if (pictureBroken_)
        return Thumb::broken;
    return pictureLoading_ ? Thumb::loading : Thumb::image;
}

bool LabAttachmentRow::ready() const { return !loading_ && !failed_ && url_.has_value(); }

void LabAttachmentRow::activate()
{
    if (!image_) {
        openExternally();
        return;
    }
    if (url_)
        openViewer();
}

QCoro::Task<> LabAttachmentRow::loadThumbnail(bool force)
{
    loading_ = true;
    failed_ = false;
    spinner_->show();
    thumbnail_->update();
    QPointer<LabAttachmentRow> self(this);
    const LabAttachment file = attachment_;
    auto asking = resolveUrl_(force);
    const std::optional<QString> link = co_await std::move(asking);
    if (link)
        debugLine(QStringLiteral("thumbnail link for ") + named(file));
    else
        debugLine(QStringLiteral("resolve FAILED for ") + named(file) + QStringLiteral(" — the /url/ endpoint returned no link"));
    if (!self)
        co_return;
    loading_ = false;
    url_ = link;
    failed_ = !link;
    spinner_->setVisible(false);
    setCursor(url_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (link)
        fetchPicture(*link);
    thumbnail_->update();
    update();
}

QCoro::Task<> LabAttachmentRow::fetchPicture(QString url)
{
    if (!deps_.http)
        co_return;
    pictureOf_ = url;
    pictureLoading_ = true;
    pictureBroken_ = false;
    spinner_->show();
    QPointer<LabAttachmentRow> self(this);
    const QUrl address(url);
    const HttpResult answer = co_await deps_.http->download(address, cancel_);
    if (!self || pictureOf_ != url)
        co_return;
    pictureLoading_ = false;
    spinner_->setVisible(loading_);
    QImage picture = answer ? QImage::fromData(answer->raw) : QImage();
    if (picture.isNull()) {
        // Still openable: the viewer renews the link itself.
        pictureBroken_ = true;
        debugLine(QStringLiteral("IMAGE LOAD FAILED ") +
                  (answer ? QStringLiteral("not an image") : httpErrorKindName(answer.error().kind)) +
                  QStringLiteral(" for ") + named(attachment_));
    } else {
        picture_ = std::move(picture);
    }
    thumbnail_->update();
}

void LabAttachmentRow::openViewer()
{
    if (!url_)
        return;
    const LabAttachment file = attachment_;
    AttachmentImageViewer::LinkRenewal renewal{
        [resolve = resolveUrl_] { return renewLink(resolve); },
        [file](const QString& error) { debugLine(QStringLiteral("VIEWER IMAGE LOAD FAILED ") + error + QStringLiteral(" for ") + named(file)); }};
    AttachmentImageViewer::open(this, QUrl(*url_), deps_, std::move(renewal));
}

QCoro::Task<> LabAttachmentRow::openExternally()
{
    if (opening_)
        co_return;
    opening_ = true;
    spinner_->hide();
    update();
    QPointer<LabAttachmentRow> self(this);
    const LabAttachment file = attachment_;
    auto asking = resolveUrl_(true);
    const std::optional<QString> link = co_await std::move(asking);
    if (!self)
        co_return;
    opening_ = false;
    update();
    thumbnail_->update();
    if (!link) {
        debugLine(QStringLiteral("open FAILED for ") + named(file) + QStringLiteral(" — no download link from server"));
        AppSnackbar::error(this, labReferralCardTexts(this).labAttachmentFailed());
        co_return;
    }
    debugLine(QStringLiteral("opening ") + named(file));
    if (deps_.launcher)
        launchExternalUrl(*deps_.launcher, snackbarLaunchContext(this), *link);
}

void LabAttachmentRow::resizeEvent(QResizeEvent*)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    thumbnail_->move(rtl ? width() - 40 : 0, 2);
}

void LabAttachmentRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool lit = hovered() && (image_ ? ready() : !opening_);
    QRectF text(50, 0, width() - 50, height());
    if (!image_) {
        const QRectF end(width() - 16, (height() - 16) / 2.0, 16, 16);
        if (opening_) {
            Qv2Spinner* ring = findChild<Qv2Spinner*>(QStringLiteral("openRing"));
            if (!ring) {
                ring = new Qv2Spinner(15, 2, this);
                ring->setObjectName(QStringLiteral("openRing"));
                ring->setColor(labReferralCardGreen());
            }
            const QRectF placed = rtl ? QRectF(0, end.top(), 15, 15) : end;
            ring->move(placed.topLeft().toPoint());
            ring->show();
        } else {
            if (auto* ring = findChild<Qv2Spinner*>(QStringLiteral("openRing")))
                ring->hide();
            const QRectF placed = rtl ? QRectF(0, end.top(), 16, 16) : end;
            paintIcon(p, QStringLiteral("square-arrow-out-up-right|external-link"), placed, lit ? labReferralCardGreen() : pal.muted());
        }
        text.setRight(width() - 24);
    }
    if (rtl)
        text = QRectF(width() - text.right(), 0, text.width(), height());
    const TextStyle style = qv2Text(this, {.size = 12, .weight = weight::semibold, .color = lit ? labReferralCardGreen() : pal.muted()});
    p.setFont(style.font(font()));
    p.setPen(*style.color);
    const QString shown = QFontMetricsF(p.font()).elidedText(attachment_.fileName, Qt::ElideRight, text.width());
    // Leading alignment: the painter mirrors it in right-to-left.
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

// ---- LabReferralCard

LabReferralCard::LabReferralCard(LabReferral referral, bool busy, bool readOnly, Actions actions,
                                 AttachmentViewerDeps deps, const Clock& clock, QWidget* parent)
    : Qv2Hover(parent), referral_(std::move(referral)), busy_(busy), readOnly_(readOnly), actions_(std::move(actions)),
      deps_(std::move(deps)), links_(std::make_shared<LabAttachmentLinks>(clock, actions_.resolveAttachmentUrl))
{
    setObjectName(QStringLiteral("LabReferralCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    setOnTap([this] { setExpanded(!expanded_); });
    rebuild();
}

void LabReferralCard::setReferral(LabReferral referral, bool busy, bool readOnly)
{
    referral_ = std::move(referral);
    busy_ = busy;
    readOnly_ = readOnly;
    rebuild();
}

void LabReferralCard::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    expand_.toggle(expanded, [this] { rebuild(); });
}

bool LabReferralCard::isHighlighted() const
{
    return referral_.urgency == LabReferralUrgency::urgent && referral_.status != LabReferralStatus::revoked &&
           referral_.status != LabReferralStatus::expired;
}

double LabReferralCard::cardOpacity() const { return referral_.status == LabReferralStatus::revoked ? 0.72 : 1.0; }

void LabReferralCard::restyleEffects()
{
    if (isHighlighted()) {
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(this);
            setGraphicsEffect(shadow);
        }
        QColor c = Qv2Palette::of(this).pillRed().fg;
        c.setAlphaF(Qv2Palette::of(this).isDark() ? 0.22f : 0.14f);
        shadow->setColor(c);
        shadow->setOffset(0, 4);
        shadow->setBlurRadius(12);
    } else if (cardOpacity() < 1) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(fade);
        }
        fade->setOpacity(cardOpacity());
    } else {
        setGraphicsEffect(nullptr);
    }
}

void LabReferralCard::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // File rows already shown keep their own link and state.
    QHash<qint64, LabAttachmentRow*> kept = rows_;
    for (LabAttachmentRow* row : std::as_const(kept))
        row->setParent(nullptr);
    rows_.clear();
    if (body_) {
        // Later: the tap being handled may be on one of its controls.
        layout()->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    meta_.clear();
    chips_.clear();
    labNotes_.clear();
    hint_ = more_ = note_ = noResults_ = nullptr;
    refresh_ = cancel_ = busyRing_ = actionsRow_ = nullptr;
    body_ = new QWidget(this);
    body_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* inner = new QVBoxLayout(body_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    buildHeader(inner);
    if (expanded_) {
        rows_ = kept;
        kept.clear();
        buildExpanded(inner);
    } else {
        buildCollapsed(inner);
    }
    for (LabAttachmentRow* gone : std::as_const(kept))
        gone->deleteLater();
    column->addWidget(body_);
    restyleEffects();
    update();
}

void LabReferralCard::buildHeader(QVBoxLayout* column)
{
    const AppLocalizations& l10n = labReferralCardTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    const Qv2Pill tone = labStatusToneColors(referral_.status, pal.isDark());
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new Qv2Figure({38, 38}, [tone](QPainter& p, const QRect& r) {
        paintBox(p, QRectF(r), 11, tone.bg);
        paintIcon(p, QStringLiteral("flask-conical"), QRectF(r).adjusted(9.5, 9.5, -9.5, -9.5), tone.fg);
    }, body_), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* name = startAlignedLabel(referral_.labName, qv2Text(this, {.size = 14.5, .weight = weight::bold, .color = pal.heading(), .height = 1.2}), body_);
    name->setObjectName(QStringLiteral("labName"));
    // Shrinks below its text in a narrow column rather than pushing the badge out.
    name->setMinimumWidth(40);
    name->setText(referral_.labName);
    name->setToolTip(referral_.labName);
    nameRow->addWidget(name);
    nameRow->addWidget(new LabStatusBadge(referral_.status, body_));
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    texts->addSpacing(7);
    // The meta row: urgency, sent and expiry dates.
    auto* metaBox = new QWidget(body_);
    auto* meta = new WrapLayout(8, metaBox);
    meta->setContentsMargins(0, 0, 0, 0);
    meta->addWidget(new LabUrgencyTag(referral_.urgency, metaBox));
    const TextStyle metaStyle = qv2Text(this, {.size = 11.5, .weight = weight::semibold, .color = pal.muted()});
    const QColor dot = pal.mutedLight();
    auto addMeta = [&](const QString& text) {
        meta->addWidget(new Qv2Figure({3, 16}, [dot](QPainter& p, const QRect& r) {
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(QRectF(0, r.height() / 2.0 - 1.5, 3, 3));
        }, metaBox));
        QLabel* label = startAlignedLabel(text, metaStyle, metaBox);
        meta->addWidget(label);
        meta_.append(label);
    };
    addMeta(l10n.labMetaSent() + DateTimeLocalization::toLocalized(referral_.createdAt.toLocalTime(), locale(), u"MMMd"));
    addMeta((referral_.status == LabReferralStatus::expired ? l10n.labMetaExpired() : l10n.labMetaExpires()) +
            DateTimeLocalization::toLocalized(referral_.expiresAt.toLocalTime(), locale(), u"MMMd"));
    texts->addWidget(metaBox);
    texts->addSpacing(5);
    const bool results = referral_.status == LabReferralStatus::resultsAdded;
    const bool toned = results || referral_.status == LabReferralStatus::expired;
    hint_ = startAlignedLabel(labStatusHint(l10n, referral_.status),
                      qv2Text(this, {.size = 12.5, .weight = results ? weight::bold : weight::semibold,
                                     .color = toned ? tone.fg : pal.muted(), .height = 1.3}),
                      body_, true);
    texts->addWidget(hint_);
    row->addLayout(texts, 1);
    row->addSpacing(-6);
    const QColor muted = pal.muted();
    row->addWidget(new Qv2Figure({18, 18}, [this, muted](QPainter& p, const QRect& r) {
        const QPointF c = QRectF(r).center();
        p.translate(c);
        p.rotate(180 * expand_.turn());
        p.translate(-c);
        paintIcon(p, icons::chevronDown(), QRectF(r), muted);
    }, body_), 0, Qt::AlignTop);
    column->addLayout(row);
}

QWidget* LabReferralCard::testChip(const LabReferralLineItem& line, QWidget* parent)
{
    const AppLocalizations& l10n = labReferralCardTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool custom = !line.labTestId.has_value();
    const QString name = line.testName;
    const QString word = l10n.labCustomTest();
    const TextStyle nameStyle = qv2Text(this, {.size = 12, .weight = weight::bold, .color = pal.heading()});
    const TextStyle wordStyle = qv2Text(this, {.size = 9, .weight = weight::bold, .color = pal.mutedLight(), .letterSpacing = 0.3});
    RowPieces pieces{RowPiece::icon(QStringLiteral("flask-conical"), 13, pal.mutedLight()), RowPiece::gap(6),
                     RowPiece::text(name, nameStyle)};
    if (custom) {
        pieces.push_back(RowPiece::gap(5));
        pieces.push_back(RowPiece::text(word, wordStyle));
    }
    const QSizeF size = measureRow(this, pieces);
    const int width = qMin(int(std::ceil(size.width())) + 20, 320);
    const QColor fill = pal.card(), border = pal.cardBorder();
    auto* chip = new Qv2Figure({width, 28}, [this, pieces, fill, border](QPainter& p, const QRect& r) {
        paintBox(p, QRectF(r), 7, fill, border);
        p.setClipRect(QRectF(r).adjusted(8, 0, -8, 0));
        paintRow(p, this, QRectF(r).adjusted(10, 0, -10, 0), pieces, false);
    }, parent);
    chip->setObjectName(custom ? name + QStringLiteral(" *") : name);
    chip->setToolTip(custom ? l10n.labCustomTestTooltip() : name);
    if (custom)
        chip->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    chips_.append(chip);
    return chip;
}

void LabReferralCard::buildCollapsed(QVBoxLayout* column)
{
    const QList<LabReferralLineItem>& lines = referral_.lineItems;
    if (lines.isEmpty()) {
        column->addSpacing(2);
        return;
    }
    column->addSpacing(11);
    auto* box = new QWidget(body_);
    auto* wrap = new WrapLayout(6, box);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < qMin<qsizetype>(3, lines.size()); ++i)
        wrap->addWidget(testChip(lines[i], box));
    if (lines.size() > 3) {
        const Qv2Pill neutral = Qv2Palette::of(this).neutralChip();
        const QString count = StringLocalization::toLocalized(QString::number(lines.size() - 3), locale());
        more_ = startAlignedLabel(labReferralCardTexts(this).labMoreTests(count), qv2Text(this, {.size = 12, .weight = weight::bold, .color = neutral.fg}), box);
        more_->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:7px;padding:5px 9px;}").arg(neutral.bg.name(QColor::HexArgb)));
        wrap->addWidget(more_);
    }
    column->addWidget(box);
}

void LabReferralCard::buildExpanded(QVBoxLayout* column)
{
    const AppLocalizations& l10n = labReferralCardTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    column->addSpacing(13);
    if (!referral_.lineItems.isEmpty()) {
        auto* box = new QWidget(body_);
        auto* wrap = new WrapLayout(6, box);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const LabReferralLineItem& line : referral_.lineItems)
            wrap->addWidget(testChip(line, box));
        column->addWidget(box);
    }
    const QString notes = referral_.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty()) {
        column->addSpacing(12);
        auto* noteBox = new QWidget(body_);
        noteBox->setObjectName(QStringLiteral("doctorNote"));
        noteBox->setStyleSheet(QStringLiteral("#doctorNote{background:%1;border:1px solid %2;border-radius:10px;}")
                                   .arg(pal.card().name(QColor::HexArgb), pal.cardBorder().name(QColor::HexArgb)));
        auto* noteRow = new QHBoxLayout(noteBox);
        noteRow->setContentsMargins(12, 10, 12, 10);
        noteRow->setSpacing(9);
        const QColor muted = pal.muted();
        noteRow->addWidget(new Qv2Figure({14, 14}, [muted](QPainter& p, const QRect& r) {
            paintIcon(p, QStringLiteral("sticky-note"), QRectF(r), muted);
        }, noteBox), 0, Qt::AlignTop);
        note_ = startAlignedLabel(notes, qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = pal.text(), .height = 1.5}), noteBox, true);
        noteRow->addWidget(note_, 1);
        column->addWidget(noteBox);
    }
    column->addSpacing(14);
    const QColor divider = pal.divider();
    auto* rule = new Qv2Figure({1, 1}, [divider](QPainter& p, const QRect& r) { p.fillRect(r, divider); }, body_);
    rule->setMinimumWidth(0);
    rule->setMaximumWidth(QWIDGETSIZE_MAX);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(rule);
    column->addSpacing(14);
    column->addWidget(startAlignedLabel(l10n.labResultsCaption().toUpper(),
                                qv2Text(this, {.size = 10.5, .weight = weight::bold, .color = pal.navText(), .letterSpacing = 0.6}), body_));
    column->addSpacing(10);
    if (!referral_.hasResults()) {
        noResults_ = startAlignedLabel(l10n.labNoResults(), qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = pal.muted()}), body_, true);
        column->addWidget(noResults_);
    } else {
        for (const LabNote& n : referral_.labNotes) {
            auto* noteRow = new QHBoxLayout;
            noteRow->setSpacing(8);
            const QColor muted = pal.muted();
            noteRow->addWidget(new Qv2Figure({14, 14}, [muted](QPainter& p, const QRect& r) {
                paintIcon(p, QStringLiteral("sticky-note"), QRectF(r), muted);
            }, body_), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(3);
            texts->addWidget(startAlignedLabel(DateTimeLocalization::toLocalized(n.createdAt.toLocalTime(), locale(), u"MMMd"),
                                       qv2Text(this, {.size = 11, .weight = weight::semibold, .color = pal.mutedLight()}), body_));
            QLabel* content = startAlignedLabel(n.content, qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = pal.text(), .height = 1.4}), body_, true);
            texts->addWidget(content);
            labNotes_.append(content);
            noteRow->addLayout(texts, 1);
            column->addLayout(noteRow);
            column->addSpacing(8);
        }
        for (const LabAttachment& file : referral_.labAttachments) {
            LabAttachmentRow* row = rows_.value(file.id);
            if (!row) {
                auto links = links_;
                const qint64 id = file.id;
                LabAttachmentRow::ResolveUrl resolve = [links, id](bool force) {
                    return LabAttachmentLinks::resolve(links, id, force);
                };
                row = new LabAttachmentRow(file, links_->cached(file.id), std::move(resolve), deps_, body_);
                rows_.insert(file.id, row);
            } else {
                row->setParent(body_);
            }
            row->show();
            column->addWidget(row);
            column->addSpacing(8);
        }
    }
    if (readOnly_)
        return;
    column->addSpacing(12);
    actionsRow_ = new QWidget(body_);
    auto* actions = new QHBoxLayout(actionsRow_);
    actions->setContentsMargins(0, 0, 0, 0);
    if (busy_) {
        auto* ring = new Qv2Spinner(16, 2, actionsRow_);
        ring->setColor(labReferralCardGreen());
        busyRing_ = ring;
        actions->addWidget(ring);
    } else {
        refresh_ = new Qv2GhostAction(icons::refresh(), l10n.labCardRefresh(), [this] { return Qv2Palette::of(this).muted(); },
                                   [this] {
                                       if (actions_.onRefresh)
                                           actions_.onRefresh();
                                   },
                                   actionsRow_);
        actions->addWidget(refresh_);
    }
    actions->addStretch(1);
    if (referral_.canRevoke() && !busy_) {
        cancel_ = new Qv2GhostAction(icons::close(), l10n.labCardCancel(), [this] { return Qv2Palette::of(this).pillRed().fg; },
                                  [this] { confirmCancel(); }, actionsRow_);
        actions->addWidget(cancel_);
    }
    column->addWidget(actionsRow_);
}

QString LabReferralCard::hintText() const { return hint_ ? hint_->text() : QString(); }

QStringList LabReferralCard::metaTexts() const
{
    QStringList out;
    for (QLabel* l : meta_)
        out << l->text();
    return out;
}

QStringList LabReferralCard::chipTexts() const
{
    QStringList out;
    for (QWidget* c : chips_)
        out << c->objectName();
    return out;
}

std::optional<QString> LabReferralCard::moreChip() const { return more_ ? std::optional(more_->text()) : std::nullopt; }
std::optional<QString> LabReferralCard::doctorNote() const { return note_ ? std::optional(note_->text()) : std::nullopt; }

QStringList LabReferralCard::labNoteTexts() const
{
    QStringList out;
    for (QLabel* l : labNotes_)
        out << l->text();
    return out;
}

std::optional<QString> LabReferralCard::noResultsText() const
{
    return noResults_ ? std::optional(noResults_->text()) : std::nullopt;
}

void LabReferralCard::confirmCancel() { askCancel(); }

QCoro::Task<> LabReferralCard::askCancel()
{
    QPointer<LabReferralCard> self(this);
    auto asking = showCancelLabReferralDialog(this);
    const bool yes = co_await std::move(asking);
    if (!self || !yes)
        co_return;
    if (actions_.onRevoke)
        actions_.onRevoke();
}

void LabReferralCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QColor border = isHighlighted() ? pal.pillRed().fg : pal.cardBorder();
    paintBox(p, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, pal.card(), border, 1.5);
}

void LabReferralCard::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

QCoro::Task<bool> showCancelLabReferralDialog(QWidget* context)
{
    const AppLocalizations& l10n = labReferralCardTexts(context);
    return askDestructiveConfirm(context, {l10n.labCancelTitle(), l10n.labCancelBody(), l10n.labCancelKeep(), l10n.labCancelConfirm()});
}

} // namespace orv
